#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual display of its own:
#   wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
# Several of these run at once under a parallel ctest (and beside other
# builds on the same machine), so:
# - the X server picks a free display number itself and tells it through a
#   pipe, instead of a number guessed from lock files that another run may
#   take at the same moment;
# - PREFIX is a Wine prefix that only one caller uses (made on first use);
#   a server left running in it by an interrupted run is ended first, since
#   it would still talk to a display that is gone;
# - every Wine process of the prefix has ended before the display goes away.
# Exits with the program's exit code (125 when no display could be started).
set -u
prefix=$1
shift
mkdir -p "$prefix" && prefix=$(cd "$prefix" && pwd) || exit 125
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d "${TMPDIR:-/tmp}/qel-wine.XXXXXX") || exit 125
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM

mkfifo "$work/display" || exit 125
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
if ! read -r number <"$work/display" || [ -z "$number" ]; then
  echo "wine_run: the virtual display did not start:" >&2
  cat "$work/server.log" >&2
  exit 125
fi
export DISPLAY=:$number

wineserver -k >/dev/null 2>&1
wineserver -p0 # ends as soon as the last program has gone
wine "$@"
code=$?
wineserver -w
exit $code
