#!/usr/bin/env bash
# Compression benchmark: packs three corpora (a text tree of many small files,
# executables, 16-bit stereo PCM) at -m1, -m3, -m5 and -m5 solid, beside
# gzip -9 (and -6 for speed), xz -6 and zip -9, and prints sizes, ratios and
# pack/unpack times. The corpus is gathered on this machine into bench/corpus
# (not committed); results go to bench/results.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
corpus=$here/corpus
results=$here/results
mkdir -p "$corpus" "$results"

driver=$results/pack_driver
g++ -O2 -std=c++17 -I"$root/src" "$here/pack_driver.cpp" \
    "$build/lib/libqel_pack.a" "$build/lib/libqel_core.a" "$build/lib/libqel_platform.a" -o "$driver"

# --- corpus ---------------------------------------------------------------
if [ ! -d "$corpus/text" ]; then
    mkdir -p "$corpus/text/doc"
    cp -rL /usr/include/c++ "$corpus/text/c++" 2>/dev/null || true
    cp -rL /usr/include/linux "$corpus/text/linux" 2>/dev/null || true
    (cd /usr/share/doc && find . -type f ! -name '*.gz' -size -64k -print0 |
        tar cf - --null -T -) | (cd "$corpus/text/doc" && tar xf -)
fi
if [ ! -d "$corpus/exe" ]; then
    mkdir -p "$corpus/exe"
    total=0
    for f in $(find /usr/bin -maxdepth 1 -type f -size +100k -size -4M | sort); do
        cp "$f" "$corpus/exe/"
        total=$((total + $(stat -c %s "$f")))
        [ $total -gt 24000000 ] && break
    done
fi
if [ ! -f "$corpus/pcm/music.wav" ]; then
    mkdir -p "$corpus/pcm"
    python3 "$here/gen_pcm.py" "$corpus/pcm/music.wav" 40
fi

# --- measuring --------------------------------------------------------------
now() { date +%s.%N; }
elapsed() { echo "$(now) - $1" | bc; }

table=$results/table.txt
: > "$table"
row() { # corpus method size original packsec unpacksec gzipsize
    printf '%-6s %-10s %12d %8.3f %8.3f %8.2f %8.2f\n' "$1" "$2" "$3" \
        "$(echo "$3 / $4" | bc -l)" "$(echo "$3 / $7" | bc -l)" "$5" "$6" | tee -a "$table"
}

printf '%-6s %-10s %12s %8s %8s %8s %8s\n' corpus method bytes ratio vs-gzip9 pack-s unpack-s | tee -a "$table"
for kind in text exe pcm; do
    dir=$corpus/$kind
    list=$results/$kind.list
    (cd "$dir" && find . -type f | sort) > "$list.rel"
    sed "s|^\.|$dir|" "$list.rel" > "$list"
    tarfile=$results/$kind.tar
    (cd "$dir" && tar cf "$tarfile" -T "$list.rel")
    original=$(cat "$list" | tr '\n' '\0' | xargs -0 cat | wc -c)

    t=$(now); gzip -9 -c "$tarfile" > "$tarfile.gz"; gp=$(elapsed "$t")
    t=$(now); gzip -dc "$tarfile.gz" > /dev/null; gu=$(elapsed "$t")
    gzip9=$(stat -c %s "$tarfile.gz")
    t=$(now); gzip -6 -c "$tarfile" > "$tarfile.6.gz"; g6p=$(elapsed "$t")
    t=$(now); gzip -dc "$tarfile.6.gz" > /dev/null; g6u=$(elapsed "$t")
    t=$(now); xz -6 -T1 -c "$tarfile" > "$tarfile.xz"; xp=$(elapsed "$t")
    t=$(now); xz -dc "$tarfile.xz" > /dev/null; xu=$(elapsed "$t")
    rm -f "$results/$kind.zip"
    t=$(now); (cd "$dir" && zip -q -9 "$results/$kind.zip" -@ < "$list.rel"); zp=$(elapsed "$t")
    t=$(now); unzip -tqq "$results/$kind.zip" > /dev/null; zu=$(elapsed "$t")

    row "$kind" "gzip -6" "$(stat -c %s "$tarfile.6.gz")" "$original" "$g6p" "$g6u" "$gzip9"
    row "$kind" "gzip -9" "$gzip9" "$original" "$gp" "$gu" "$gzip9"
    row "$kind" "xz -6" "$(stat -c %s "$tarfile.xz")" "$original" "$xp" "$xu" "$gzip9"
    row "$kind" "zip -9" "$(stat -c %s "$results/$kind.zip")" "$original" "$zp" "$zu" "$gzip9"
    for m in "1 single -m1" "3 single -m3" "5 single -m5" "5 solid -m5-s"; do
        set -- $m
        read -r packed _ ps us < <("$driver" "$1" "$2" "$list")
        row "$kind" "qel $3" "$packed" "$original" "$ps" "$us" "$gzip9"
    done
done
echo "table written to $table"
