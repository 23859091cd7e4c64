#!/usr/bin/env bash
# The silent install of a Windows installer under Wine beside NSIS's:
#   windows_install.sh QEL MODULE WORK [ROUNDS]
# A payload of 503 files, 9.4 MB (Windows libraries of this machine's Wine
# and text documents, with the demo's files) is packed by qel -m5 -s into
# an installer whose script makes a program group of two items, a registry
# value and the uninstaller with its registration, and by makensis into
# two installers that do the same (zlib, and solid LZMA). Each is run with
# /S /D= in turn, ROUNDS times (default 11), on a virtual display with a
# Wine prefix of its own (WORK/prefix, kept for the next run), after one
# round that is not counted; prints the best and the median time of each,
# in milliseconds, and the sizes.
# Exits 77 when Wine, the virtual display or makensis is missing.
set -u
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }
qel=$(absolute "$1") module=$(absolute "$2") work=$3 rounds=${4:-11}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
for tool in wine wineserver Xvfb makensis; do
    command -v "$tool" > /dev/null || { echo "windows_install: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done
[ -f "$module" ] || { echo "windows_install: no Windows module at $module (make win32)"; exit 77; }
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1
libraries=/usr/lib/i386-linux-gnu/wine/i386-windows

# --- the payload: the demo's files, then libraries up to 8.25 MB, then
# documents up to 503 files --------------------------------------------------
payload=$work/payload
if [ ! -f "$work/payload.done" ]; then
    rm -rf "$payload" && mkdir -p "$payload/bin" "$payload/docs"
    cp -r "$root/examples/payload/." "$payload/"
    n=$(find "$payload" -type f | wc -l) total=$(du -sb "$payload" | cut -f1)
    while IFS= read -r f; do
        [ "$total" -gt 8250000 ] && break
        cp "$f" "$payload/bin/"
        n=$((n + 1)) total=$((total + $(stat -c %s "$f")))
    done < <(find "$libraries" -name '*.dll' -size +16k -size -160k | LC_ALL=C sort)
    while IFS= read -r f; do
        [ "$n" -ge 503 ] && break
        d=$payload/docs/$(basename "$(dirname "$f")")
        [ -e "$d/$(basename "$f")" ] && continue
        mkdir -p "$d" && cp "$f" "$d/"
        n=$((n + 1))
    done < <(find /usr/share/doc -type f ! -name '*.gz' -size -24k | LC_ALL=C sort)
    touch "$work/payload.done"
fi
files=$(find "$payload" -type f | wc -l) bytes=$(find "$payload" -type f -printf '%s\n' | awk '{s += $1} END {print s}')

# --- the installers ------------------------------------------------------------
cat > "$work/install.txt" << 'EOF'
Setup
{
SetDestination "%%PBench App"
Include *.*
Extract
NewGroup "Bench App"
AddGroupItem "%%Dbin\qel-demo.cmd" "Bench App" "%%Dqel-demo.ico"
AddGroupItem "%%Dreadme.txt" "Bench App read-me"
SetRegistryValue .benchapp BenchApp.Document
Uninstaller "Bench App" BenchApp 1.0 "Bench"
}
EOF
cat > "$work/bench.nsi" << 'EOF'
Name "Bench App"
OutFile "nsis.exe"
InstallDir "$PROGRAMFILES\Bench App"
RequestExecutionLevel admin
!ifdef SOLID_LZMA
SetCompressor /SOLID lzma
!else
SetCompressor zlib
!endif
Page directory
Page instfiles
Section
  SetOutPath "$INSTDIR"
  File /r "payload\*.*"
  CreateDirectory "$SMPROGRAMS\Bench App"
  CreateShortcut "$SMPROGRAMS\Bench App\Bench App.lnk" "$INSTDIR\bin\qel-demo.cmd" "" "$INSTDIR\qel-demo.ico"
  CreateShortcut "$SMPROGRAMS\Bench App\Bench App read-me.lnk" "$INSTDIR\readme.txt"
  WriteRegStr HKCR ".benchapp" "" "BenchApp.Document"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchApp" "DisplayName" "Bench App"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchApp" "UninstallString" '"$INSTDIR\uninstall.exe"'
SectionEnd
Section "Uninstall"
  Delete "$INSTDIR\uninstall.exe"
  RMDir /r "$INSTDIR"
SectionEnd
EOF
(cd "$payload" && "$qel" a -q --replace -m5 -s -z "$work/install.txt" --sfx "$module" "$work/qel.exe" .) ||
    { echo "windows_install: qel a failed"; exit 1; }
(cd "$work" && makensis -V1 bench.nsi && mv nsis.exe nsis-zlib.exe && makensis -V1 -DSOLID_LZMA bench.nsi &&
    mv nsis.exe nsis-lzma.exe) || { echo "windows_install: makensis failed"; exit 1; }

# --- in turn ---------------------------------------------------------------------
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
. "$root/tests/support/virtual_display.sh"
pipe=$(mktemp -d "${TMPDIR:-/tmp}/qel-bench.XXXXXX") || exit 1
server=
trap 'wineserver -k > /dev/null 2>&1; stop_virtual_display; rm -rf "$pipe"' EXIT
start_virtual_display "$pipe" || { echo "windows_install: the virtual display did not start"; exit 77; }
if [ ! -f "$WINEPREFIX/.qel-made" ]; then
    rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
    timeout 300 wineboot -i > /dev/null 2>&1 && wineserver -w || { echo "windows_install: no Wine prefix"; exit 1; }
    touch "$WINEPREFIX/.qel-made"
fi
wineserver -p
declare -A times
names=(qel nsis-lzma nsis-zlib)
# round 0 is not counted: the first program to make a window starts the
# prefix's desktop, which then serves all the others
for ((r = 0; r <= rounds; r++)); do
    for name in "${names[@]}"; do
        rm -rf "$WINEPREFIX/drive_c/bench-$name"
        start=$(date +%s%N)
        wine "$work/$name.exe" /S "/D=C:\\bench-$name" > /dev/null 2>&1
        stop=$(date +%s%N)
        [ "$r" -gt 0 ] && times[$name]="${times[$name]:-} $(((stop - start) / 1000000))"
        got=$(find "$WINEPREFIX/drive_c/bench-$name" -type f | wc -l)
        # the payload and the uninstaller
        [ "$got" -ge "$files" ] || { echo "windows_install: $name installed $got files of $files"; exit 1; }
    done
done
echo "# silent install under Wine of $files files, $bytes bytes, $rounds rounds in turn (ms)"
for name in "${names[@]}"; do
    echo "${times[$name]}" | tr ' ' '\n' | grep . | sort -n |
        awk -v n="$name" -v s="$(stat -c %s "$work/$name.exe")" \
            '{a[NR] = $1} END {printf "install %-10s %10d bytes  best %5d  median %5d\n", n, s, a[1], a[int((NR + 1) / 2)]}'
done
