# corrix in a real SDL2 window, asked to end by a signal: with unsaved changes the maze goes
# into a recovery copy beside its file (or in the working folder when it has none), named on
# standard error, and the run ends with 128 + the signal's number, also while the close box is
# up; with nothing unsaved it ends so at once. The next start says the copy is there.
source "$(dirname "$0")/window_lib.bash"
BOX="corrix: unsaved changes"

# wait_code CODE: waits (at most two seconds) for corrix to end with exit code CODE.
wait_code() {
    local code=0
    for _ in $(seq 1 40); do
        kill -0 "$CORRIX_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$CORRIX_PID" 2>/dev/null && fail "corrix did not end at once"
    wait "$CORRIX_PID" || code=$?
    CORRIX_PID=""
    [ "$code" -eq "$1" ] || fail "corrix ended with code $code, not $1: $(cat "$WORK/err.log")"
}

# copies FOLDER: the recovery copies in that folder, one a line.
copies() {
    (cd "$1" && ls corrix-recovered-*.dat 2>/dev/null) || true
}

start_x
# The oracle: the same carve, saved by a headless run.
printf 'Sref.dat<enter><esc>Y' >"$WORK/ref.keys"
(cd "$WORK" && "$CORRIX" --headless --seed=1 -n200 --keys=ref.keys)

# A carved maze no file holds, the window waiting for a key: SIGTERM keeps it.
start_corrix --seed=1 -n200
wait_title "corrix — *untitled (seed 1) — plan"
kill -TERM "$CORRIX_PID"
wait_code 143
copy="$(copies "$WORK")"
[ "$(echo "$copy" | wc -w)" -eq 1 ] || fail "not one recovery copy: '$copy'"
grep -q "$copy" "$WORK/err.log" || fail "standard error does not name $copy: $(cat "$WORK/err.log")"
cmp -s "$WORK/$copy" "$WORK/ref.dat" || fail "$copy is not the carved maze"

# The next start in the folder says so and loads nothing; saved, SIGHUP ends the run at once.
start_corrix -m
wait_title "corrix — untitled — plan"
grep -q "recovery copy.*$copy" "$WORK/err.log" || fail "the next start said nothing of $copy"
kill -HUP "$CORRIX_PID"
wait_code 129
[ "$(copies "$WORK")" = "$copy" ] || fail "a run with nothing unsaved left a copy"

# An edited maze whose file is in a folder of its own, the close box up: SIGINT ends the run
# at once, the box goes with it, and the copy stands beside the file.
mkdir "$WORK/maze"
cp "$WORK/ref.dat" "$WORK/maze/m.dat"
start_corrix -imaze/m.dat
wait_title "corrix — maze/m.dat — plan"
keys e n d Escape
wait_title "corrix — *maze/m.dat — plan"
close_request
wait_top_window "$BOX"
kill -INT "$CORRIX_PID"
wait_code 130
wait_no_box "$BOX"
beside="$(copies "$WORK/maze")"
[ "$(echo "$beside" | wc -w)" -eq 1 ] || fail "not one recovery copy beside maze/m.dat: '$beside'"
grep -q '^30 22  2 ' "$WORK/maze/$beside" || fail "$beside does not hold the edit"
cmp -s "$WORK/maze/m.dat" "$WORK/ref.dat" || fail "maze/m.dat was changed"
# A maze whose file is no plain file (here a link to /dev/null) keeps its copy in the working
# folder, not in the folder of the device.
mkdir "$WORK/dev"
ln -s /dev/null "$WORK/dev/null.dat"
before="$(copies "$WORK")"
start_corrix --seed=1 -n200 -odev/null.dat
wait_title "corrix — *untitled (seed 1) — plan"
kill -TERM "$CORRIX_PID"
wait_code 143
[ -z "$(copies "$WORK/dev")" ] || fail "a copy was made beside a device: $(copies "$WORK/dev")"
[ "$(copies "$WORK" | wc -l)" -eq $(($(echo "$before" | wc -l) + 1)) ] ||
    fail "no new copy in the working folder: $(copies "$WORK")"
# Two copies made in the same second: the notice names the later one, "-2".
mkdir "$WORK/same"
for name in corrix-recovered-20260101-120000.dat corrix-recovered-20260101-120000-2.dat \
    corrix-recovered-20251231-235959-3.dat; do
    cp "$WORK/ref.dat" "$WORK/same/$name"
done
notice="$(cd "$WORK/same" && "$CORRIX" --headless -m --keys=/dev/null 2>&1 >/dev/null)"
[[ "$notice" == *"here: corrix-recovered-20260101-120000-2.dat (and 2 older)"* ]] ||
    fail "the notice names another copy as the newest: $notice"
# A run whose key script keeps it waiting (a FIFO its writer has not closed), headless or in a
# window, ends at once with 128 + the signal's number, before any window is open.
mkfifo "$WORK/wait.keys"
sleep 30 >"$WORK/wait.keys" 2>/dev/null </dev/null &
WRITER=$!
for options in "--headless" ""; do
    # shellcheck disable=SC2086
    (cd "$WORK" && exec "$CORRIX" $options --seed=1 -n200 --keys=wait.keys) 2>"$WORK/err.log" &
    CORRIX_PID=$!
    sleep 0.5
    kill -TERM "$CORRIX_PID"
    wait_code 143
done
kill "$WRITER"
echo "ok: signals kept the unsaved maze and ended the run with 128 + their number"
