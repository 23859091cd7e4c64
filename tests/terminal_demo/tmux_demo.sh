#!/usr/bin/env bash
# Presses through the demo installer on an 80x24 terminal under tmux:
#   tmux_demo.sh QEL MODULE EXAMPLES SCREENS WORK
# Welcome, a long licence (accepted), the destination (the terminal shrunk
# to 60x18 and grown back, a folder chosen in the folder browser, Ctrl+Z
# and fg), Progress (Enter starts at once), Finish. Each dialog's screen is
# checked and saved with its colours in SCREENS/*.ans; afterwards the
# shell's screen must be back as it was and the files installed. Then the
# uninstaller, asked on the terminal, takes them away again.
set -u
qel=$1 module=$2 examples=$3 screens=$4 work=$5
command -v tmux >/dev/null || { echo "tmux_demo: no tmux here" >&2; exit 77; }
name=demo
rm -rf "$work"
mkdir -p "$work" "$screens" || exit 1
work=$(cd "$work" && pwd)
. "$(dirname "$0")/tmux_session.sh"

# The installer: the example payload and script, with a licence longer than its field.
cp -a "$examples/payload" "$work/payload"
awk '{ print } /It comes without any warranty/ {
        for (i = 1; i <= 14; i++) printf "    \"Clause %d: the small print goes on.\n", i }' \
    "$examples/install.txt" > "$work/install.txt"
(cd "$work/payload" && "$qel" a -m5 -s -z "$work/install.txt" --sfx "$module" "$work/setup" . >/dev/null) ||
    { echo "tmux_demo: the installer could not be made" >&2; exit 1; }

# keep NAME: the pane with its colours, as build/screens/NAME.ans.
keep() { T capture-pane -t demo -e -p -N > "$screens/$1.ans"; }

home=$work/home
mkdir -p "$home"
T -f /dev/null new-session -d -s demo -x 80 -y 24 \
    env -i PATH="$PATH" HOME="$home" TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8 \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QEL_PROGRAM_FILES="$work/programs" \
        PS1='$ ' bash --norc --noprofile || fail "tmux did not start"
T set-option -t demo status off >/dev/null
wait_for '$'
keys "cd '$work' && clear && echo 'the shell before the installer'" Enter
wait_for 'the shell before the installer'
keys './setup' Enter

wait_for 'Welcome to Qel Demo'
wait_for '<Next >>'
screen | grep -qF 'Qel Demo Setup' || fail "no caption bar"
screen | grep -qF '└──' || fail "no frame"
keep welcome
keys Enter

wait_for 'Please read the licence'
screen | grep -qF '█' || fail "no scroll bar on the long licence"
keep licence
keys Tab Space
wait_for '[x] I accept the licence'
keys Enter

wait_for 'Install Qel Demo in this folder'
keep destination
T resize-window -t demo -x 60 -y 18
wait_for 'Please make the terminal at least 72 columns'
screen | grep -qF 'Install Qel Demo' && fail "the dialog stayed on a terminal too small for it"
keep too-small
T resize-window -t demo -x 80 -y 24
wait_for 'Install Qel Demo in this folder'
keys M-r
wait_for 'Browse for Folder'
wait_for 'payload'
screen | grep -qF 'Choose the folder for Qel Demo' || fail "the browser shows no prompt"
keep browser
# the field keeps the end of a path longer than itself in view: its last
# 40 characters show however deep the build tree lies
tail_of() { local s=$1; [ ${#s} -le 40 ] || s=${s: -40}; printf '%s' "$s"; }
keys Down Enter # into a listed folder ("home", after "..")
wait_for "$(tail_of "$home/")"
keys BSpace
wait_gone "$(tail_of "$home/")"
wait_for "$(tail_of "$work/")"
keys "$work/target dir" Enter # a typed path (it is checked where the files went)
wait_for 'Install Qel Demo in this folder'
screen | grep -qF 'Browse for Folder' && fail "the browser stayed open"
keys C-z
wait_for 'Stopped'
screen | grep -qF 'Install Qel Demo' && fail "the dialog stayed on the screen after Ctrl+Z"
screen | grep -qF 'the shell before the installer' || fail "the shell's screen did not come back on Ctrl+Z"
keys fg Enter
wait_for 'Install Qel Demo in this folder'
keys M-i

wait_for 'Ready to install'
# the destination reads as a Linux user writes it (where the text wraps
# depends on the length of the tree's path: read it without blanks, line
# ends and borders)
screen | tr -d ' \n│' | grep -qF "targetdir/QelDemo/.Press" || fail "the destination does not read as a Linux path"
keep progress
keys Enter # Start has the focus, not Back
wait_for 'Qel Demo is installed'
keep finish
keys Enter

wait_gone '<Finish>'
keys 'echo "setup ended: $?"' Enter # the status of fg: the installer's own
wait_for 'setup ended: 0'
after=$(screen)
echo "$after" | grep -qF 'the shell before the installer' || fail "the shell's screen did not come back"
echo "$after" | grep -qE 'Qel Demo Setup|<Finish>|│' && fail "the installer's screen stayed behind"
# the demo keeps its own folder below the one chosen
installed="$work/target dir/Qel Demo"
[ -f "$installed/readme.txt" ] || fail "nothing installed in the folder chosen"
launcher=$(grep -ls '^Name=Qel Demo$' "$home/data/applications"/*.desktop) || fail "no launcher"
grep -qxF "Exec=\"$installed/bin/qel-demo\"" "$launcher" || fail "the launcher starts: $(grep ^Exec= "$launcher")"
[ -x "$installed/bin/qel-demo" ] || fail "the launcher's program cannot be started"
grep -qF 'QelDemo.Document' "$home/config/qel/registry" || fail "no registry value in the store"

# The way back: the uninstaller asks on the terminal, then removes it all.
keys clear Enter "'$installed/uninstall'" Enter
wait_for 'Do you want to remove Qel Demo'
wait_for '<Remove>'
keep uninstall
keys Enter
wait_for 'Qel Demo has been removed from this computer.'
keys 'echo "uninstall ended: $?"' Enter
wait_for 'uninstall ended: 0'
[ ! -e "$installed" ] || fail "the uninstaller left: $(find "$installed")"
[ -z "$(ls "$home/data/applications")" ] || fail "the uninstaller left a launcher"
grep -qF 'QelDemo' "$home/config/qel/registry" && fail "the uninstaller left registry values"
echo "tmux_demo: pressed through the demo installer and its uninstaller; screens in $screens"
