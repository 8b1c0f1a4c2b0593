# corrix in a real SDL2 window: closing it with unsaved changes asks first in a message box.
# Cancel keeps the run going, and close requests made while the box is up are that one
# request. With a file to save to, "Save and leave" saves first and leaves only when the save
# succeeded; a failed save says so in the box, which stays. Saved, closing ends the run at once.
source "$(dirname "$0")/window_lib.bash"
BOX="corrix: unsaved changes"
start_x
start_corrix --seed=1 -n200
wait_title "corrix — *untitled (seed 1) — plan"

# A carved maze is in no file yet: the close button asks; five requests make one box.
for _ in 1 2 3 4 5; do close_request; done
wait_top_window "$BOX"
shot close-question
sleep 0.5
xdotool key --window "$FOUND" Escape
wait_no_box "$BOX"
no_box "$BOX" 2
kill -0 "$CORRIX_PID" 2>/dev/null || fail "Cancel ended the run"

# Saved, nothing is lost by closing: no question, the run ends with code 0.
keys S
type_text "w.dat"
keys Return
wait_file w.dat
wait_title "corrix — w.dat — plan"
close_request
no_box "$BOX" 1
wait_exit
saved="$(cat "$WORK/w.dat")"

# An edit of a maze with a file (a door north of the cursor cell): "Save and leave" (the first answer) into a name that is now
# a folder fails, says so, and the box stays; once the name is free again it saves and leaves.
start_corrix -iw.dat
wait_title "corrix — w.dat — plan"
keys e n d Escape
wait_title "corrix — *w.dat — plan"
close_request
wait_top_window "$BOX"
rm "$WORK/w.dat"
mkdir "$WORK/w.dat"
ANSWER_ONCE=1 answer_box "$BOX" 0 3
sleep 1
[ -n "$(top_window "$BOX")" ] || fail "the box went after a failed save"
kill -0 "$CORRIX_PID" 2>/dev/null || fail "a failed save ended the run"
[ -d "$WORK/w.dat" ] || fail "the folder in the file's place was replaced"
rmdir "$WORK/w.dat"
answer_box "$BOX" 0 3
wait_exit
[ -f "$WORK/w.dat" ] || fail "Save and leave wrote no w.dat"
[ "$(cat "$WORK/w.dat")" != "$saved" ] || fail "w.dat does not hold the edited maze"
grep -q '^30 22  2 ' "$WORK/w.dat" || fail "w.dat does not hold the door north of (30, 22)"
edited="$(cat "$WORK/w.dat")"

# "Leave without saving" (the middle answer) leaves the file as it was.
start_corrix -iw.dat
wait_title "corrix — w.dat — plan"
keys c ctrl+z
wait_title "corrix — *w.dat — plan"
close_request
wait_top_window "$BOX"
answer_box "$BOX" 1 3
wait_exit
[ "$(cat "$WORK/w.dat")" = "$edited" ] || fail "leaving without saving changed w.dat"
echo "ok: closing asked with unsaved changes only, saved first when asked, and Cancel kept the run"
