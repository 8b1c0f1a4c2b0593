# corrix in a real SDL2 window: the title names the maze file last saved or loaded, marks
# unsaved changes, says while carving how far it is and that a key stops it, shows the mode,
# and after a print where the printer's bytes went.
source "$(dirname "$0")/window_lib.bash"
start_x
start_corrix --seed=1 -n2700 -m
# 2700 cells cannot all be reached: carving goes on until a key.
wait_title_match '^corrix — carving [0-9]+ of 2700, press a key to stop$'
keys space
wait_title "corrix — *untitled — plan"
keys e
wait_title "corrix — *untitled — edit mode"
keys Escape S
wait_title "corrix — *untitled — save: file name?"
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
keys space L
wait_title "corrix — w.dat — load: file name?"
type_text "w.dat"
keys Return
wait_title "corrix — w.dat — plan"
keys Escape
wait_title "corrix — w.dat — leave?"
keys y
wait_exit
echo "ok: the title followed the run"
