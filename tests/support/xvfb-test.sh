#!/bin/sh
# Runs a command under a virtual display server of its own, with the display's number
# taken by the server itself (-displayfd): runs at once never meet on one display, as a
# number picked from the lock files can, whose look and take are two steps apart.
#   xvfb-test.sh [--window-manager PROGRAM] COMMAND [ARG...]
# With a window manager, the command starts once it manages the display.
set -e
wm=
if [ "$1" = --window-manager ]; then
    wm=$2
    shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-test.XXXXXX")
server=
wmpid=
cleanup() {
    [ -z "$wmpid" ] || kill "$wmpid" 2>/dev/null || true
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
# The server's cookie, read as it starts; its clients' entry is added once the number
# is known.
cookie=$(mcookie)
touch "$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"
mkfifo "$dir/display"
# Never reset as its last client leaves: the display stays as it is between the
# short clients that look at it (the manager's check below, a test's own).
Xvfb -displayfd 3 -auth "$dir/auth" -nolisten tcp -noreset -screen 0 1280x1024x24 \
    3>"$dir/display" 2>"$dir/server.log" &
server=$!
# The number comes once the server takes connections; none if it ends first.
number=
read -r number < "$dir/display" || true
if [ -z "$number" ]; then
    echo "xvfb-test: the display server did not start" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
xauth -q -f "$dir/auth" add ":$number" . "$cookie"
DISPLAY=":$number"
XAUTHORITY="$dir/auth"
export DISPLAY XAUTHORITY
if [ -n "$wm" ]; then
    # A manager refused its first connection now and then on a loaded machine ("Failed to
    # open the display"), the display being up: one that ends before it manages the
    # display is started again, twice at most.
    starts=0
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if [ -z "$wmpid" ] || ! kill -0 "$wmpid" 2>/dev/null; then
            if [ "$starts" -ge 3 ]; then
                echo "xvfb-test: the window manager did not take the display" >&2
                cat "$dir/wm.log" >&2
                exit 1
            fi
            [ "$starts" -eq 0 ] || { echo "xvfb-test: the window manager ended, started again:" >&2; cat "$dir/wm.log" >&2; }
            starts=$((starts + 1))
            "$wm" 2>"$dir/wm.log" &
            wmpid=$!
        elif [ "$tries" -ge 600 ]; then
            echo "xvfb-test: the window manager did not take the display in 60 s" >&2
            cat "$dir/wm.log" >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
fi
set +e
"$@"
status=$?
exit "$status"
