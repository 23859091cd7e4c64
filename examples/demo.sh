#!/usr/bin/env bash
# The main job. First the archiver: pack the example payload, list it, test
# it, extract it and compare the result with what was packed: bytes,
# modification times (to the 2 seconds that DOS times keep) and read-only
# bits. Then the demo installer: module, payload and script (install.txt)
# joined into build/demo/setup, run unattended with the answers of
# answers.txt, and the installed files compared the same way. Everything the
# installer touches (menu entries, registry store) stays inside build/demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
qel=$build/bin/qel
out=$build/demo
rm -rf "$out"
mkdir -p "$out"

# same_tree ORIGINAL COPY: the same names, bytes, times and read-only bits
# An installed copy holds the uninstaller and its record too.
same_tree() {
    local original=$1 copy=$2 problems=0 path a b ta tb wa wb
    diff -r -x uninstall -x uninstall.log "$original" "$copy"
    ( cd "$original" && find . | sort ) > "$out/original.list"
    ( cd "$copy" && find . | grep -v -x -e ./uninstall -e ./uninstall.log | sort ) > "$out/copy.list"
    diff "$out/original.list" "$out/copy.list"
    while IFS= read -r path; do
        a="$original/$path" b="$copy/$path"
        if [ -f "$a" ]; then
            ta=$(stat -c %Y "$a") tb=$(stat -c %Y "$b")
            if [ $(( ta - ta % 2 )) -ne "$tb" ]; then
                echo "demo: $path: modified $tb, expected $(( ta - ta % 2 ))" >&2
                problems=1
            fi
        fi
        # The owner's write bit (test -w is always true for root).
        wa=$(( 0$(stat -c %a "$a") & 0200 )) wb=$(( 0$(stat -c %a "$b") & 0200 ))
        if [ "$wa" -ne "$wb" ]; then
            echo "demo: $path: read-only bit differs" >&2
            problems=1
        fi
    done < "$out/original.list"
    return "$problems"
}

# git keeps neither empty folders nor file modes: add both to a copy.
cp -a "$root/examples/payload" "$out/payload"
mkdir -p "$out/payload/logs"
chmod a-w "$out/payload/licence.txt"

"$qel" a "$out/payload.qel" -z "$root/examples/install.txt" "$out/payload"
"$qel" l "$out/payload.qel"
"$qel" t "$out/payload.qel"
"$qel" x "$out/payload.qel" -o "$out/extracted"
same_tree "$out/payload" "$out/extracted/payload"
echo "demo: the extracted tree equals what was packed (bytes, times, read-only bits)"

# The installers; "." stores the payload's contents without the folder's name.
cd "$out/payload"
"$qel" a -m5 -s -z "$root/examples/install.txt" --sfx "$build/bin/qelsfx" "$out/setup" .
if [ -f "$root/build-win32/bin/qelsfx.exe" ]; then
    "$qel" a -m5 -s -z "$root/examples/install.txt" --sfx "$root/build-win32/bin/qelsfx.exe" \
        "$out/setup.exe" .
    echo "demo: the Windows installer is $out/setup.exe"
fi
cd "$out"
rm -rf "$out/programs"
mkdir -p home
env HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_DATA_HOME="$out/home/data" \
    QEL_PROGRAM_FILES="$out/programs" QEL_ANSWERS="$root/examples/answers.txt" ./setup
same_tree "$out/payload" "$out/programs/Qel Demo"
# the menu entry starts the payload's program, which runs
launcher=$(grep -ls "^Name=Qel Demo$" "$out/home/data/applications"/*.desktop)
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
[ "$exec_line" = "\"$out/programs/Qel Demo/bin/qel-demo\"" ] || { echo "demo: the launcher starts $exec_line" >&2; exit 1; }
said=$("$out/programs/Qel Demo/bin/qel-demo" </dev/null)
case $said in "Qel Demo runs from $out/programs/Qel Demo"*) ;; *) echo "demo: the program says: $said" >&2; exit 1 ;; esac
grep -rqs "QelDemo.Document" "$out/home/config"
echo "demo: $out/setup installed the payload into $out/programs/Qel Demo, with a menu entry and a registry value"
# the way back: the uninstaller takes away all the installation made
env HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_DATA_HOME="$out/home/data" \
    "$out/programs/Qel Demo/uninstall" --silent
[ ! -e "$out/programs/Qel Demo" ] || { echo "demo: the uninstaller left $out/programs/Qel Demo" >&2; exit 1; }
! grep -rqs "QelDemo" "$out/home/config" || { echo "demo: the uninstaller left registry values" >&2; exit 1; }
[ -z "$(ls "$out/home/data/applications")" ] || { echo "demo: the uninstaller left a launcher" >&2; exit 1; }
echo "demo: its uninstaller removed the files, the folder, the menu entry and the registry values again"
echo "demo: try it yourself: $out/setup on a terminal draws its dialogs there"
