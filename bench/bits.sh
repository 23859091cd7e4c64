#!/usr/bin/env bash
# Where the bits of `qel a -m5 -s` go, on the text and executables corpora
# that bench/run.sh gathered: build/bin/encoder_stats packs each corpus as
# qel a does (the archive is compared byte for byte with what qel a writes)
# and reports headers, codes against the entropy of the same symbols, extra
# bits and the parse. Beside it: the archive's own headers (entry headers and
# names, which the format stores uncompressed) and zstd -19 with qel's window
# over the corpus's files joined in the archive's order, a stream without
# names to set beside qel's packed data. docs/COMPRESSION.md reads these.
# Results go to bench/results/KIND-bits.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
corpus=$here/corpus
results=$here/results
for tool in "$build/bin/qel" "$build/bin/encoder_stats"; do
    [ -x "$tool" ] || { echo "bits: no $tool; run make native" >&2; exit 1; }
done
command -v zstd > /dev/null || { echo "bits: no zstd; run scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$results"

for kind in text exe; do
    dir=$corpus/$kind
    [ -d "$dir" ] || { echo "bits: no $dir; run make bench first" >&2; exit 1; }
    out=$results/$kind-bits.txt
    stats=$results/$kind-stats.qel
    (cd "$dir" && "$build/bin/encoder_stats" -m5 -s "$stats" .) > "$out"
    (cd "$dir" && "$build/bin/qel" a -q --replace -m5 -s "$results/$kind-check.qel" .)
    if cmp -s "$stats" "$results/$kind-check.qel"; then
        echo "archive: the same bytes as qel a -m5 -s" >> "$out"
    else
        echo "archive: DIFFERS from qel a -m5 -s" >> "$out"
    fi
    read -r entries folders headers names < <(python3 "$here/archive_walk.py" "$stats" "$results/$kind-order.list")
    echo "archive headers: $headers bytes ($entries entries, $folders of them folders; names $names bytes)" >> "$out"
    joined=$(cd "$dir" && tr '\n' '\0' < "$results/$kind-order.list" | xargs -0 cat |
        zstd -q -19 --zstd=wlog=20 -T1 -c | wc -c)
    echo "zstd -19 --zstd=wlog=20 over the files joined in the archive's order: $joined bytes" >> "$out"
    rm -f "$stats" "$results/$kind-check.qel"
    echo "# $kind"
    cat "$out"
done
