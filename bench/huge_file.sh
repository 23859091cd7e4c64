#!/usr/bin/env bash
# Files of any size, shown natively: a sparse file of 5 GiB (zeros: its
# archive is small, its entry wide) and a generated file of 4.5 GiB that does
# not pack (its archive passes 4 GiB, so it carries no integrity record),
# each packed into an installer (-m1), listed, tested, extracted and
# installed by the Linux module (silent), the CRC-32 the same at every step;
# then the size limits, refused before anything is packed (status 1).
#
# HUGE_DIR (default bench/results/huge) holds about 9.5 GB at the peak; on a
# machine short of disk, a tmpfs such as /dev/shm/qel-huge does. Run by
# `HUGE=1 make bench`, or alone after `make native`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
qel=$build/bin/qel
module=$build/bin/qelsfx
dir=${HUGE_DIR:-$here/results/huge}
[ -x "$qel" ] && [ -x "$module" ] || { echo "huge_file: no $qel or $module; run make native" >&2; exit 1; }
rm -rf "$dir"
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
cd "$dir"

crc() { # file: its CRC-32 in 8 hex digits, as qel l shows it
    python3 -c '
import sys, zlib
crc = 0
with open(sys.argv[1], "rb") as f:
    while True:
        b = f.read(1 << 24)
        if not b:
            break
        crc = zlib.crc32(b, crc)
print("%08X" % crc)' "$1"
}
seconds() { # command...: runs it, prints the seconds it took
    local start stop
    start=$(date +%s.%N)
    "$@" > /dev/null
    stop=$(date +%s.%N)
    awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.1f", b - a }'
}
printf 'Setup\n{\nInclude *.*\nExtract\n}\n' > script.txt

round_trip() { # name: the file payload/NAME, packed, listed, tested, extracted, installed
    local name=$1 size want
    size=$(stat -c %s "payload/$name")
    want=$(crc "payload/$name")
    local pack
    pack=$(seconds "$qel" a -q -m1 -z script.txt --sfx "$module" setup "payload/$name")
    local archive
    archive=$(stat -c %s setup)
    rm -f "payload/$name"
    local listed
    listed=$("$qel" l setup | grep " $name$")
    echo "$listed" | grep -q "^ *$size .* $want " || { echo "huge_file: qel l shows $listed" >&2; exit 1; }
    local test
    test=$(seconds "$qel" t setup)
    local extract
    extract=$(seconds "$qel" x -o out setup)
    local got
    got=$(crc "out/$name")
    rm -rf out
    [ "$got" = "$want" ] || { echo "huge_file: qel x gave CRC $got, not $want" >&2; exit 1; }
    local install
    install=$(seconds env HOME="$dir" ./setup --silent --target "$dir/installed")
    got=$(crc "installed/$name")
    rm -rf installed
    [ "$got" = "$want" ] || { echo "huge_file: the installer gave CRC $got, not $want" >&2; exit 1; }
    echo "# huge $name: $size bytes, CRC-32 $want; installer $archive bytes;" \
        "pack ${pack} s, test ${test} s, extract ${extract} s, install ${install} s; the same CRC at every step"
}

mkdir payload
truncate -s 5G payload/zeros.bin
round_trip zeros.bin
rm -f setup

# 4.5 GiB of noise: an archive past 4 GiB
head -c 4608M /dev/urandom > payload/noise.bin
round_trip noise.bin

# the limits, refused before anything is read: volumes whose names would run
# out, volumes too large for their integrity record
truncate -s 5G payload/zeros.bin
for options in "-v 1m" "-v 4096m"; do
    # shellcheck disable=SC2086
    start=$(date +%s.%N)
    if "$qel" a -q $options refused.qel payload/zeros.bin 2> refused.txt; then
        echo "huge_file: qel a $options was not refused" >&2
        exit 1
    else
        status=$?
    fi
    stop=$(date +%s.%N)
    [ $status = 1 ] && [ ! -e refused.qel ] || { echo "huge_file: qel a $options ended with $status" >&2; exit 1; }
    echo "# huge refusal of qel a $options for 5 GiB: status $status in" \
        "$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.2f", b - a }') s: $(head -c 160 refused.txt)"
done
