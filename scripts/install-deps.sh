#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
#   install-deps.sh           everything make test needs (Windows tree, Wine)
#   install-deps.sh --native  only what the native build and make demo need
set -eu

native_packages=(cmake make g++)
if [ "${1:-}" = --native ]; then
  missing=()
  for p in "${native_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  if [ "$(id -u)" -eq 0 ]; then SUDO=; elif command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "install-deps: these packages are missing and you are not root (no sudo either): ${missing[*]}" >&2
    exit 1
  fi
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
  exit 0
fi

# The arm64 module's cross compiler and qemu-user for its tests; osslsigncode
# signs an installer in the Wine test; nsis makes the installers that make
# bench times ours beside; lintian, dpkg-dev (dpkg-shlibdeps) and man-db check the Debian package and the manual pages that make deb
# and make install give.
# clang and its run-time libraries (libFuzzer, the sanitizers) build the fuzz
# targets of make fuzz; libclang-rt-dev follows the clang version of the release.
# A font with CJK glyphs lets the Wine test picture dialogs in those scripts;
# locales holds what localedef makes the Greek locale of its run in Greek from.
packages=(cmake make g++ googletest libgtest-dev g++-mingw-w64-i686 binutils-mingw-w64-i686
          gzip xz-utils zip unzip python3 desktop-file-utils xvfb xauth
          bzip2 zstd time espeak-ng sox alsa-utils sound-theme-freedesktop clang libclang-rt-dev
          g++-aarch64-linux-gnu qemu-user osslsigncode openssl lintian dpkg-dev man-db gzip fonts-wqy-microhei nsis
          locales)
wine_packages=(wine wine32:i386)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_wine=0
for p in "${wine_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need_wine=1
done
[ ${#missing[@]} -eq 0 ] && [ $need_wine -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=
elif command -v sudo >/dev/null 2>&1; then
  SUDO=sudo
else
  echo "install-deps: these packages are missing and you are not root (no sudo either): ${missing[*]} ${wine_packages[*]}" >&2
  exit 1
fi

if [ $need_wine -eq 1 ] && ! dpkg --print-foreign-architectures | grep -q i386; then
  $SUDO dpkg --add-architecture i386
fi
echo "install-deps: installing ${missing[*]}$( [ $need_wine -eq 1 ] && echo " ${wine_packages[*]}")"
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}" \
  $( [ $need_wine -eq 1 ] && echo "${wine_packages[@]}" )
