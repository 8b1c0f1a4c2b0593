# corrix in a real SDL2 window: carve 200 cells, save with S, leave with ESC Y.
source "$(dirname "$0")/window_lib.bash"
start_x
start_corrix --seed=1 -n200
# The title says when carving is over and the plan takes commands.
wait_title "corrix — *untitled (seed 1) — plan"
keys S
type_text "w.dat"
keys Return
wait_file w.dat
keys Escape y
wait_exit
lines="$(wc -l <"$WORK/w.dat")"
[ "$lines" -eq 200 ] || fail "w.dat holds $lines lines, not 200"
echo "ok: carved, saved and left in a window"
