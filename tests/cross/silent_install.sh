#!/usr/bin/env bash
# silent_install.sh QEL MODULE EMULATOR WORK: the example payload packed by
# QEL into an installer with MODULE (a module of another processor), run
# through EMULATOR (a ;-separated command) with /CHECK, /LIST and /S; the
# installed tree must equal the payload. Exits 77 when QEL or the
# emulator is missing.
set -u
qel=$1 module=$2 emulator=$3 work=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$qel" ] || { echo "skipped: no native qel at $qel (make native)"; exit 77; }
IFS=';' read -r -a run <<<"$emulator"
command -v "${run[0]}" >/dev/null || { echo "skipped: ${run[0]} is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

(cd "$root/examples/payload" && "$qel" a -q -m5 -s -z "$root/examples/install.txt" --sfx "$module" "$work/setup" .) ||
  fail "qel a did not make the installer"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
"${run[@]}" ./setup --check >check.txt 2>&1 || fail "setup --check: $(cat check.txt)"
"${run[@]}" ./setup --list >list.txt 2>&1 || fail "setup --list: $(cat list.txt)"
grep -q readme.txt list.txt || fail "readme.txt is not listed: $(cat list.txt)"
"${run[@]}" ./setup /S /LOG=log.txt /D="$work/installed" >out.txt 2>&1; code=$?
[ "$code" -eq 0 ] || fail "the silent install ended with $code: $(cat out.txt log.txt)"
diff -r -x uninstall -x uninstall.log "$root/examples/payload" installed >diff.txt 2>&1 || fail "the installed tree differs: $(cat diff.txt)"
[ -x installed/uninstall ] || fail "no uninstaller was written"
echo "the arm64 module installed the example payload silently under ${run[0]}"
