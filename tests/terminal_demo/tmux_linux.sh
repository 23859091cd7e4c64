#!/usr/bin/env bash
# The Linux installer as a Linux program, on an 80x24 terminal under tmux:
#   tmux_linux.sh QEL MODULE EXAMPLES SCREENS WORK
# A RunWait of a program that prints leaves the dialog as it was (its
# output goes to the log), a program that cannot be started is said so;
# the switches' messages and --info; the dialogs on the terminal when the
# output is piped; as root, the demo's menu entry and registry store land
# in the system's folders (a system root of the test's own) and its
# uninstaller takes them away there. Each screen is kept in SCREENS/*.txt.
set -u
qel=$1 module=$2 examples=$3 screens=$4 work=$5
command -v tmux >/dev/null || { echo "tmux_linux: no tmux here" >&2; exit 77; }
name=linux
rm -rf "$work"
mkdir -p "$work/payload" "$screens" || exit 1
work=$(cd "$work" && pwd)
. "$(dirname "$0")/tmux_session.sh"
# keep NAME: the pane as build/screens/NAME.txt.
keep() { screen > "$screens/$1.txt"; }

# An installer whose Next runs a program that prints and sleeps, then one
# that is not there.
echo "a file" > "$work/payload/a.txt"
cat > "$work/script.txt" <<'SCRIPT'
Setup
{
SetDestination "%%Tqel-linux-test"
Include *.*
OpenDialog Welcome
}
Welcome:$1
{
Extract
RunWait "sh -c %%"echo PRINTED-BY-THE-PROGRAM; sleep 2%%""
Run "no-such-viewer %%Da.txt"
CloseDialog
}
Welcome:$2
{
Abort
}
SCRIPT
(cd "$work/payload" && "$qel" a -z ../script.txt --sfx "$module" ../setup . >/dev/null) ||
    { echo "tmux_linux: the installer could not be made" >&2; exit 1; }

home=$work/home
mkdir -p "$home"
T -f /dev/null new-session -d -s linux -x 80 -y 24 \
    env -i PATH="$PATH" HOME="$home" TERM=tmux-256color LANG=C.UTF-8 TMPDIR="$work" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" PS1='$ ' bash --norc --noprofile ||
    fail "tmux did not start"
T set-option -t linux status off >/dev/null
wait_for '$'
keys "cd '$work' && clear" Enter

# RunWait under a dialog: the dialog stays, the output goes to the log.
keys './setup --log log.txt; echo "setup ended: $?"' Enter
wait_for '<Next >>'
keys Enter
sleep 1
keep runwait
screen | grep -qF 'PRINTED-BY-THE-PROGRAM' && fail "the program wrote over the dialog"
screen | grep -qF '<Next >>' || fail "the dialog is gone while the program runs"
wait_for 'setup ended: 0'
keep not-started
screen | grep -qF 'Installer: The installer could not start this program:' || fail "the failed start was not said"
grep -qF 'PRINTED-BY-THE-PROGRAM' "$work/log.txt" || fail "the program's output is not in the log: $(cat "$work/log.txt")"
grep -qF 'program not started: no-such-viewer' "$work/log.txt" || fail "the log does not name the failed start"

# The switches: a value missing, a switch unknown, --version, --info with ~.
keys clear Enter './setup --target; echo "ended: $?"' Enter
wait_for 'ended: 2'
screen | grep -qF -- '--target needs a folder after it' || fail "the missing value was not said"
screen | grep -qF -- '--help' || fail "the message does not point at --help"
keys './setup --frobnicate; echo "ended: $?"' Enter
wait_for 'ended: 2'
keys './setup --version; ./setup --info --target ~/apps | tee info.txt' Enter
wait_for 'Files:   1, 1 KiB unpacked'
keep switches
grep -qxF "Folder:  $home/apps/" "$work/info.txt" || fail "--info names another folder: $(cat "$work/info.txt")"

# With the output piped the dialogs are on the terminal all the same.
keys clear Enter './setup | cat; echo "piped ended: ${PIPESTATUS[0]}"' Enter
wait_for '<Next >>'
keep piped
keys Escape
wait_for 'piped ended: 255'

# As root, the demo installs for everyone: its menu entry, menu and
# registry store in the system's folders, and its uninstaller takes them.
if [ "$(id -u)" -eq 0 ]; then
    system=$work/system
    mkdir -p "$system/etc"
    (cd "$examples/payload" && "$qel" a -m5 -z "$examples/install.txt" --sfx "$module" "$work/demo" . >/dev/null) ||
        fail "the demo installer could not be made"
    keys clear Enter "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME QEL_SYSTEM_ROOT='$system' QEL_PROGRAM_FILES='$work/opt' ./demo --silent; echo \"demo ended: \$?\"" Enter
    wait_for 'demo ended: 0'
    keys "ls '$system/usr/local/share/applications'; grep -c QelDemo '$system/etc/xdg/qel/registry'" Enter
    wait_for 'qel-qel-demo-qel-demo.desktop'
    keep root-install
    launcher="$system/usr/local/share/applications/qel-qel-demo-qel-demo.desktop"
    grep -qx 'Terminal=true' "$launcher" || fail "the launcher of a terminal program lacks Terminal=true"
    [ -f "$system/etc/xdg/menus/applications-merged/qel-qel-demo.menu" ] || fail "no menu file in /etc/xdg"
    [ ! -e "$home/data/applications" ] || fail "a launcher went to root's own folders"
    keys clear Enter "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME QEL_SYSTEM_ROOT='$system' '$work/opt/Qel Demo/uninstall' --silent; echo \"uninstall ended: \$?\"; ls '$system/usr/local/share/applications' | wc -l" Enter
    wait_for 'uninstall ended: 0'
    keep root-uninstall
    [ -z "$(ls "$system/usr/local/share/applications")" ] || fail "the uninstaller left the launcher"
    grep -qF 'QelDemo' "$system/etc/xdg/qel/registry" && fail "the uninstaller left the registry values"
fi
echo "tmux_linux: the Linux behaviours held; screens in $screens"
