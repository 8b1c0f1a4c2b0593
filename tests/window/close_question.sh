# corrix in a real SDL2 window: closing it with unsaved changes asks first in a message box,
# whose Cancel keeps the run going; once the maze is saved, closing ends the run at once.
source "$(dirname "$0")/window_lib.bash"
BOX="corrix: unsaved changes"
start_x
start_corrix --seed=1 -n200
wait_title "corrix — *untitled — plan"

# A carved maze is in no file yet: the close button asks.
close_request
wait_top_window "$BOX"
shot close-question
xdotool key --window "$FOUND" Escape
for _ in $(seq 1 100); do
    [ -z "$(top_window "$BOX")" ] && break
    sleep 0.05
done
[ -z "$(top_window "$BOX")" ] || fail "Escape did not answer the question"
sleep 0.3
kill -0 "$CORRIX_PID" 2>/dev/null || fail "Cancel ended the run"

# Saved, nothing is lost by closing: no question, the run ends with code 0.
keys S
type_text "w.dat"
keys Return
wait_file w.dat
wait_title "corrix — w.dat — plan"
close_request
sleep 0.3
[ -z "$(top_window "$BOX")" ] || fail "a saved maze asked before closing"
wait_exit

# An undone step after the save is a change again; the question's other answer leaves.
start_corrix -iw.dat
wait_title "corrix — w.dat — plan"
keys c ctrl+z
wait_title "corrix — *w.dat — plan"
close_request
wait_top_window "$BOX"
# The box lays its two answers out side by side, "Leave without saving" on the left. It may
# still be taking its size when it first appears: the click is tried again until the run ends.
for _ in $(seq 1 10); do
    sleep 0.3
    box="$(top_window "$BOX")"
    [ -n "$box" ] || break
    geometry="$(xdotool getwindowgeometry "$box" | awk '/Geometry/ { print $2 }')"
    width="${geometry%x*}"
    height="${geometry#*x}"
    xdotool mousemove --window "$box" $((width / 3)) $((height * 3 / 4)) click 1 || true
done
wait_exit
echo "ok: closing asked with unsaved changes only, and Cancel kept the run"
