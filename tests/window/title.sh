# corrix in a real SDL2 window: the title names the maze file last saved or loaded (or, before,
# the seed the maze was carved from), marks unsaved changes, says while carving how far it is
# and that a key stops it, shows the mode, and where the printer's bytes went while the screen
# that printed stands. A carve that cannot end stops by itself and says so on the status row.
source "$(dirname "$0")/window_lib.bash"
start_x
# The script plays when the program first waits: the plan, once carving has stopped.
printf '<text status.txt>' >"$WORK/status.keys"
# 2700 cells cannot all be reached, and the seed comes from the clock.
start_corrix -n2700 -m --keys=status.keys
wait_title_match '^corrix — carving [0-9]+ of 2700, press a key to stop$'
started=$SECONDS
for _ in $(seq 1 600); do
    [ -s "$WORK/status.txt" ] && break
    sleep 0.05
done
[ -s "$WORK/status.txt" ] || fail "carving did not stop by itself"
status="$(head -n1 "$WORK/status.txt")"
[[ "$status" =~ ^carving\ stopped\ at\ [0-9]+\ cells:\ the\ target\ 2700\ cannot\ be\ reached ]] ||
    fail "the status row reads '$status'"
wait_title_match '^corrix — \*untitled \(seed [0-9]+\) — plan$'
echo "carving stopped by itself after about $((SECONDS - started)) s"
keys e
wait_title_match '^corrix — \*untitled \(seed [0-9]+\) — edit mode$'
keys Escape S
wait_title_match '^corrix — \*untitled \(seed [0-9]+\) — save: file name\?$'
type_text "w.dat"
keys Return
wait_file w.dat
wait_title "corrix — w.dat — plan"
keys p
wait_title "corrix — w.dat — plan — printed to corrix.prn"
keys 3
wait_title "corrix — w.dat — 3-D view: angle?"
type_text "30"
keys Return
wait_title "corrix — w.dat — 3-D view"
keys p
wait_title "corrix — w.dat — 3-D view — printed to corrix.prn"
# Back on the plan, which was not printed this time.
keys space
wait_title "corrix — w.dat — plan"
keys L
wait_title "corrix — w.dat — load: file name?"
type_text "w.dat"
keys Return
wait_title "corrix — w.dat — plan"
keys Escape
wait_title "corrix — w.dat — leave?"
keys y
wait_exit
# The seed names the maze it carves first; R carves on from where the random numbers have got
# to, and that maze no longer comes from the seed alone.
start_corrix -n50 --seed=4711 -m
wait_title "corrix — *untitled (seed 4711) — plan"
keys r
wait_title "corrix — *untitled — plan"
keys Escape y
wait_exit
echo "ok: the title followed the run"
