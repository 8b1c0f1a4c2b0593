# corrix in a real SDL2 window: in edit mode the cursor cell follows the pointer moved by
# xdotool, and a side set there reaches the saved file. No maze is carved, so the node list
# has room for the edited cells.
source "$(dirname "$0")/window_lib.bash"
start_x
start_corrix --seed=1 --scale=1
sleep 0.5
keys e
# Screen pixel (145, 76) lies in cell (10, 6): column (145 - 39) / 10, row (76 - 15) / 10.
# With the scale 1 the window's pixels are the screen's.
xdotool mousemove --window "$WINDOW" 145 76
sleep 0.3
xdotool mousemove --window "$WINDOW" 146 76
sleep 0.3
keys n d Escape S
type_text "e.dat"
keys Return
wait_file e.dat
keys Escape y
wait_exit
awk '$1 == 10 && $2 == 6 && $3 == 2' "$WORK/e.dat" | grep -q . ||
    fail "no door north of cell (10, 6): $(head -c 400 "$WORK/e.dat")"
awk '$1 == 10 && $2 == 5 && $5 == 2' "$WORK/e.dat" | grep -q . || fail "no door south of cell (10, 5)"
echo "ok: the cursor cell followed the pointer"
