# Shared steps of the real-window tests: a private X server (Xvfb), corrix started in it, and
# keys typed into its window with xdotool.
set -euo pipefail

CORRIX="$1"
WORK="$(mktemp -d /tmp/corrix-window-XXXXXX)"
XVFB_PID=""
CORRIX_PID=""

cleanup() {
    [ -n "$CORRIX_PID" ] && kill "$CORRIX_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_x() {
    local display
    for display in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$display" ] && [ ! -e "/tmp/.X$display-lock" ]; then
            Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":$display"
            for _ in $(seq 1 100); do
                if xdotool getdisplaygeometry >/dev/null 2>&1; then
                    return 0
                fi
                sleep 0.05
            done
            kill "$XVFB_PID" 2>/dev/null || true
        fi
    done
    fail "no X server could be started"
}

# start_corrix ARGS...: runs corrix in $WORK and waits for its window.
start_corrix() {
    (cd "$WORK" && exec "$CORRIX" "$@") >"$WORK/out.log" 2>"$WORK/err.log" &
    CORRIX_PID=$!
    WINDOW=""
    for _ in $(seq 1 200); do
        WINDOW="$(xdotool search --name '^corrix' 2>/dev/null | head -n1 || true)"
        [ -n "$WINDOW" ] && break
        kill -0 "$CORRIX_PID" 2>/dev/null || fail "corrix ended early: $(cat "$WORK/err.log")"
        sleep 0.05
    done
    [ -n "$WINDOW" ] || fail "no corrix window appeared"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}

# keys KEY...: types keys into the window, one at a time.
keys() {
    local key
    for key in "$@"; do
        xdotool windowfocus "$WINDOW" 2>/dev/null || true
        xdotool key --delay 30 "$key"
        sleep 0.05
    done
}

# type_text TEXT: types the characters of TEXT.
type_text() {
    xdotool windowfocus "$WINDOW" 2>/dev/null || true
    xdotool type --delay 40 "$1"
    sleep 0.1
}

# wait_exit: waits for corrix to end and checks its exit code is 0.
wait_exit() {
    local code=0
    for _ in $(seq 1 200); do
        kill -0 "$CORRIX_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$CORRIX_PID" 2>/dev/null && fail "corrix did not end"
    wait "$CORRIX_PID" || code=$?
    CORRIX_PID=""
    [ "$code" -eq 0 ] || fail "corrix ended with code $code: $(cat "$WORK/err.log")"
}

# wait_file NAME: waits until the file exists in $WORK.
wait_file() {
    for _ in $(seq 1 100); do
        [ -e "$WORK/$1" ] && return 0
        sleep 0.05
    done
    fail "$1 was not written"
}
