#!/usr/bin/env bash
# Runs a test program on an X server of its own with the openbox window
# manager, so that focus and key handling are a desktop's: a private Xvfb on
# a display number the server picks, openbox with its settings in a scratch
# folder, both stopped when the program ends. Listing the tests needs
# neither.
#
#   with-openbox.sh PROGRAM [ARGS...]
set -uo pipefail

for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
for tool in Xvfb openbox; do
    command -v "$tool" > /dev/null || { echo "with-openbox: $tool is not installed (scripts/setup.sh)" >&2; exit 1; }
done

scratch=$(mktemp -d)
xvfb_pid=
openbox_pid=
cleanup() {
    [ -n "$openbox_pid" ] && { kill "$openbox_pid" 2> /dev/null; wait "$openbox_pid" 2> /dev/null; }
    [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; }
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server writes the display number it chose, once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
done
[ -s "$scratch/display" ] || { echo "with-openbox: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' < "$scratch/display")"

# The program waits for the window manager itself (it looks for the
# manager's check window on the root).
mkdir -p "$scratch/config" "$scratch/cache" "$scratch/data"
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data" \
    openbox > "$scratch/openbox.log" 2>&1 &
openbox_pid=$!

"$@"
status=$?
[ "$status" -eq 0 ] || { echo "with-openbox: openbox said:" >&2; cat "$scratch/openbox.log" >&2; }
exit "$status"
