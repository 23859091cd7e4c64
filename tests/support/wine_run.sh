#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual display of its own:
#   wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
# Several of these run at once under a parallel ctest (and beside other
# builds on the same machine), so:
# - the X server picks a free display number itself (virtual_display.sh);
# - PREFIX is a Wine prefix that only one caller uses (made whole on first
#   use, again if an interrupted run left it half made);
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

. "$(dirname "$0")/virtual_display.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-wine.XXXXXX") || exit 125
server=
cleanup() {
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP INT TERM
start_virtual_display "$work" || { echo "wine_run: the virtual display did not start" >&2; exit 125; }

wineserver -k >/dev/null 2>&1
# The prefix is made whole before its first use and then marked: one that
# an interrupted run left half made is made again, not used as it is.
if [ ! -f "$prefix/.qel-made" ]; then
  rm -rf "$prefix" && mkdir -p "$prefix" || exit 125
  timeout 300 wineboot -i >"$work/wineboot.txt" 2>&1 && wineserver -w ||
    { cat "$work/wineboot.txt" >&2; echo "wine_run: the prefix was not made" >&2; exit 125; }
  touch "$prefix/.qel-made"
fi
wineserver -p0 # ends as soon as the last program has gone
# No window manager runs on the virtual display: Wine places the windows
# itself instead of waiting (2 s each time a window goes) for a manager
# that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine "$@"
code=$?
wineserver -w
exit $code
