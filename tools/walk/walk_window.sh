# corrix-walk in a real SDL2 window: it takes the keys, its title names the maze, a turn and a
# step animate and settle, and a signal to end ends it with 128 + the signal's number.
source "$(dirname "$0")/../../tests/window/window_lib.bash"

# start_corrix ARGS...: as the shared one, but the window is corrix-walk's.
start_corrix() {
    (cd "$WORK" && exec "$CORRIX" "$@") >"$WORK/out.log" 2>"$WORK/err.log" &
    CORRIX_PID=$!
    WINDOW=""
    for _ in $(seq 1 200); do
        WINDOW="$(xdotool search --classname '^corrix-walk$' 2>/dev/null | head -n1 || true)"
        [ -n "$WINDOW" ] && break
        kill -0 "$CORRIX_PID" 2>/dev/null || fail "corrix-walk ended early: $(cat "$WORK/err.log")"
        sleep 0.05
    done
    [ -n "$WINDOW" ] || fail "no corrix-walk window appeared"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}

start_x
start_corrix --seed=3 -n200 --scale=1
wait_title "corrix-walk — carved maze"
keys Up Left Right m m w a d
shot walk-window
kill -TERM "$CORRIX_PID"
code=0
wait "$CORRIX_PID" || code=$?
CORRIX_PID=""
[ "$code" -eq 143 ] || fail "SIGTERM ended corrix-walk with code $code, not 143"
start_corrix --seed=3 -n200 --scale=1
keys Up
kill -INT "$CORRIX_PID"
code=0
wait "$CORRIX_PID" || code=$?
CORRIX_PID=""
[ "$code" -eq 130 ] || fail "SIGINT ended corrix-walk with code $code, not 130"
echo "ok: corrix-walk took its keys in a window and ended by signal"
