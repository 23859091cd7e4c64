#!/usr/bin/env bash
# The demo installer's folder browser on a terminal whose locale is not
# UTF-8 (LANG=C), under tmux, among folders named in Japanese, Greek and
# Russian:
#   tmux_names.sh QEL MODULE EXAMPLES SCREENS WORK
# The frames and marks must be ASCII, every folder listed, and the box
# straight: its right edge in one column on every row, although the
# Japanese name takes two cells a character. The screen is kept in
# SCREENS/names-browser.txt. Then the demo's script in four languages
# (examples/install-languages.txt) for a Greek user (LANG=el_GR.UTF-8):
# its Welcome in Greek, in frames of box drawing, kept in
# SCREENS/names-greek.txt.
set -u
qel=$1 module=$2 examples=$3 screens=$4 work=$5
command -v tmux >/dev/null || { echo "tmux_names: no tmux here" >&2; exit 77; }
rm -rf "$work"
mkdir -p "$work/programs" "$screens" || exit 1
work=$(cd "$work" && pwd)
name=names
. "$(dirname "$0")/tmux_session.sh"

(cd "$examples/payload" && "$qel" a -m1 -z "$examples/install.txt" --sfx "$module" "$work/setup" . >/dev/null) ||
    { echo "tmux_names: the installer could not be made" >&2; exit 1; }
for folder in 日本語 Ελληνικά Загрузки; do mkdir -p "$work/programs/$folder"; done

home=$work/home
mkdir -p "$home"
# session LOCALE: a fresh session whose shell has that LANG
session() {
    T kill-session -t names >/dev/null 2>&1
    T -f /dev/null new-session -d -s names -x 80 -y 24 \
        env -i PATH="$PATH" HOME="$home" TERM=tmux-256color LANG="$1" \
            XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" QEL_PROGRAM_FILES="$work/programs" \
            PS1='$ ' bash --norc --noprofile || fail "tmux did not start"
    T set-option -t names status off >/dev/null
    wait_for '$'
}
session C
keys "cd '$work' && ./setup" Enter
wait_for 'Welcome to Qel Demo'
keys Enter
wait_for 'Please read the licence'
keys Tab Space Enter
wait_for 'Install Qel Demo in this folder'
keys M-r
wait_for 'Browse for Folder'
wait_for '日本語'
screen > "$screens/names-browser.txt"
grep -qF '┌' "$screens/names-browser.txt" && fail "box drawing sent to a terminal whose locale is not UTF-8"
for folder in 日本語 Ελληνικά Загрузки; do
    grep -qF "$folder" "$screens/names-browser.txt" || fail "the browser does not list $folder"
done
# the browser's box: from its caption to its bottom edge, a '|' in every
# row in the display column of the bottom edge's right corner (a wide
# character takes two cells)
python3 - "$screens/names-browser.txt" <<'EOF' || fail "the browser's box is not straight"
import re, sys, unicodedata
rows = open(sys.argv[1], encoding='utf-8').read().split('\n')
top = next(i for i, r in enumerate(rows) if 'Browse for Folder' in r)
# its bottom edge: the first long run of '-' between corners (the page
# behind it may show its own frame in the same row)
bottom = next(i for i in range(top + 1, len(rows)) if re.search(r'\+-{20,}\+', rows[i]))
def at(text, column):
    """The character shown in a display column."""
    cells = 0
    for c in text:
        if cells == column:
            return c
        cells += 2 if unicodedata.east_asian_width(c) in 'WF' else 1
    return ''
corner = re.search(r'\+-{20,}\+', rows[bottom]).end() - 1
bent = [i for i in range(top + 1, bottom) if at(rows[i], corner) != '|']
print('rows without the right edge in column', corner, ':', bent)
sys.exit(1 if bent else 0)
EOF

(cd "$examples/payload" && "$qel" a -m1 -z "$examples/install-languages.txt" --sfx "$module" "$work/greek" . >/dev/null) ||
    fail "the installer in four languages could not be made"
session el_GR.UTF-8
keys "cd '$work' && ./greek" Enter
wait_for 'Καλώς ήρθατε στο Qel Demo'
wait_for 'Άκυρο'
screen > "$screens/names-greek.txt"
grep -qF '└' "$screens/names-greek.txt" || fail "no box drawing on a terminal whose locale is UTF-8"
grep -qF 'Εγκατάσταση του Qel Demo' "$screens/names-greek.txt" || fail "the caption is not Greek"
echo "tmux_names: ASCII frames, every folder listed, the box straight; screen in $screens/names-browser.txt;" \
    "the Welcome in Greek in $screens/names-greek.txt"
