#!/usr/bin/env bash
# staged_install.sh BUILD WORK: installs BUILD into WORK/stage as
# `make install DESTDIR=WORK/stage PREFIX=/usr` does, then uses only the
# staged tree: its qel makes a Linux installer of examples/ with its
# installed module and installs it silently (and a Windows one under Wine
# when the Windows module was installed), man renders each page, the
# completion offers the commands and options, and examples/cmake builds
# against the installed package.
set -u
build=$1 work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work/home" || exit 1
cd "$work" || exit 1
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >install.txt 2>&1 || { cat install.txt; exit 1; }
usr=$work/stage/usr
qel=$usr/bin/qel
for f in bin/qel lib/qel/qelsfx-linux-x86_64 share/man/man1/qel.1.gz share/man/man1/qel-installer.1.gz \
         share/man/man5/qel-script.5.gz share/bash-completion/completions/qel share/doc/qel/README.md \
         share/doc/qel/docs/SCRIPT.md lib/cmake/Qel/QelConfig.cmake lib/cmake/Qel/QelConfigVersion.cmake; do
  [ -e "$usr/$f" ] || fail "nothing installed at /usr/$f"
done

# The Linux installer of the example, made from the installed module only.
(cd "$root/examples/payload" && "$qel" a -q -m5 -s -z "$root/examples/install.txt" --platform linux-x86_64 "$work/setup" .) ||
  fail "the staged qel did not make a Linux installer"
"$work/setup" /S /D="$work/installed" >setup.txt 2>&1 || fail "the Linux installer failed: $(cat setup.txt)"
diff -r -x uninstall -x uninstall.log "$root/examples/payload" installed >diff.txt 2>&1 ||
  fail "the Linux installer installed something else: $(cat diff.txt)"
# qel sfx without --platform takes the module of the platform it runs on
(cd "$root/examples/payload" && "$qel" a -q -z "$root/examples/install.txt" "$work/plain.qel" .) &&
  "$qel" sfx plain.qel setup2 >sfx.txt 2>&1 && cmp -s <(head -c "$(stat -c %s "$usr/lib/qel/qelsfx-linux-x86_64")" setup2) \
  "$usr/lib/qel/qelsfx-linux-x86_64" || fail "qel sfx did not take the installed module: $(cat sfx.txt)"

if [ -e "$usr/lib/qel/qelsfx-windows.exe" ]; then
  # (a script without program groups, whose shell window nobody would close)
  (cd "$root/examples/payload" && "$qel" a -q -z "$root/examples/cmake/install.txt" --platform windows "$work/setup.exe" .) ||
    fail "the staged qel did not make a Windows installer"
  if command -v wine >/dev/null && command -v Xvfb >/dev/null; then
    timeout -k 5 300 bash "$root/tests/support/wine_run.sh" "$work/wineprefix" setup.exe /S '/D=C:\qel staged' >wine.txt 2>&1 ||
      fail "the Windows installer failed under Wine: $(cat wine.txt)"
    diff -r -x uninstall.exe -x uninstall.log "$root/examples/payload" "$work/wineprefix/drive_c/qel staged" >diff.txt 2>&1 ||
      fail "the Windows installer installed something else: $(cat diff.txt)"
  else
    echo "no Wine: the Windows installer is made, not run"
  fi
else
  echo "no Windows module was installed (make win32): none tried"
fi

for page in man1/qel.1 man1/qel-installer.1 man5/qel-script.5; do
  MANWIDTH=80 man -l "$usr/share/man/$page.gz" >page.txt 2>man-warnings.txt || fail "man cannot render $page"
  grep -q '^NAME' page.txt || fail "$page has no NAME section"
  [ -s man-warnings.txt ] && fail "man warns of $page: $(cat man-warnings.txt)"
done
MANWIDTH=80 man -l "$usr/share/man/man1/qel.1.gz" | grep -q -- '--platform' || fail "qel(1) does not describe --platform"

# Completion, as bash asks for it: the commands, then a command's options.
completes() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _qel; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$usr/share/bash-completion/completions/qel" "$@"
}
[ "$(completes "$qel" "" | sort | tr '\n' ' ')" = "--help --version a l lint sfx t x " ] ||
  fail "completion of a command: $(completes "$qel" "")"
completes "$qel" sfx --pl | grep -qx -- --platform || fail "completion of qel sfx --pl: $(completes "$qel" sfx --pl)"
completes "$qel" a --platform w | grep -qx windows || fail "completion of a platform: $(completes "$qel" a --platform w)"

# The example project, built against the installed package.
windows=OFF
[ -e "$usr/lib/qel/qelsfx-windows.exe" ] && windows=ON
cmake -S "$root/examples/cmake" -B example -DCMAKE_PREFIX_PATH="$usr" -DHELLO_WINDOWS_INSTALLER=$windows \
  >example.txt 2>&1 && cmake --build example >>example.txt 2>&1 || fail "examples/cmake did not build: $(cat example.txt)"
example/setup --check >check.txt 2>&1 || fail "the example's installer fails its check: $(cat check.txt)"
example/setup --list | grep -q hello || fail "the example's installer carries no hello"
[ $windows = OFF ] || [ -s example/setup.exe ] || fail "the example made no setup.exe"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
