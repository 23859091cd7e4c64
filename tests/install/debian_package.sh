#!/usr/bin/env bash
# debian_package.sh BUILD WORK: the Debian package make deb makes (cpack of
# BUILD's installed tree): lintian finds no error in it, and the qel it
# unpacks makes a Linux and a Windows installer from the modules it carries.
# Exits 77 when the modules of the other trees or lintian are missing.
set -u
build=$1 work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v lintian >/dev/null || { echo "skipped: lintian is not installed"; exit 77; }
for tree in build-win32/bin/qelsfx.exe build-aarch64/bin/qelsfx; do
  [ -f "$build/../$tree" ] || { echo "skipped: no $tree (make win32 aarch64)"; exit 77; }
done
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >cpack.txt 2>&1 || fail "cpack: $(cat cpack.txt)"
deb=$(ls "$work"/qel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no qel_*.deb: $(ls "$work")"
# Errors fail; warnings and notes are printed for whoever reads the log.
lintian --tag-display-limit 0 "$deb" >lintian.txt 2>&1
cat lintian.txt
grep -q '^E: ' lintian.txt && fail "lintian finds errors"

dpkg-deb -x "$deb" root || fail "the package does not unpack"
for module in qelsfx-windows.exe qelsfx-linux-x86_64 qelsfx-linux-aarch64; do
  [ -f "root/usr/lib/qel/$module" ] || fail "the package carries no $module"
done
for platform in linux-x86_64 windows; do
  (cd "$root/examples/payload" && "$work/root/usr/bin/qel" a -q -z "$root/examples/install.txt" --platform $platform \
     "$work/setup-$platform" .) || fail "the packaged qel made no $platform installer"
done
"$work/setup-linux-x86_64" --check >check.txt 2>&1 || fail "the installer fails its check: $(cat check.txt)"
echo "$(basename "$deb"): no lintian errors, both installers made"
