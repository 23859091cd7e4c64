#!/usr/bin/env bash
# Compression benchmark: packs three corpora (a text tree of many small files,
# executables, 16-bit stereo PCM) with `qel a` at -m1, -m3, -m5 and -m5 -s and
# tests each archive with `qel t`, beside gzip -6/-9 and xz -6 (over a tar of
# the corpus) and zip -9 (tested with unzip -t). Prints sizes, ratios, pack and
# unpack seconds (the best of REPEAT runs, default 3), then the targets.
#
# The corpus is gathered on this machine (or generated) into bench/corpus,
# which is not committed; delete it to gather it again. Results go to
# bench/results. BUILD_DIR picks the build whose qel is measured.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
qel=$build/bin/qel
corpus=$here/corpus
results=$here/results
repeat=${REPEAT:-3}

missing=()
for tool in gzip xz zip unzip tar python3 awk; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "bench: missing ${missing[*]}; run scripts/install-deps.sh" >&2
    exit 1
fi
[ -x "$qel" ] || { echo "bench: no $qel; run make native" >&2; exit 1; }
mkdir -p "$corpus" "$results"

# --- corpus ---------------------------------------------------------------
# Each corpus is built in a scratch folder and moved in place only when whole,
# so an interrupted run gathers it again.
gather() { # kind command...
    local kind=$1
    shift
    [ -d "$corpus/$kind" ] && return
    rm -rf "$corpus/$kind.part"
    mkdir -p "$corpus/$kind.part"
    "$@" "$corpus/$kind.part"
    mv "$corpus/$kind.part" "$corpus/$kind"
}
gather_text() { # headers and small documents: many small files
    mkdir -p "$1/doc"
    cp -rL /usr/include/c++ "$1/c++" 2> /dev/null || true
    cp -rL /usr/include/linux "$1/linux" 2> /dev/null || true
    (cd /usr/share/doc && find . -type f ! -name '*.gz' -size -64k -print0 |
        tar cf - --null -T - 2> /dev/null) | (cd "$1/doc" && tar xf -)
    # the archive's names ignore letter case: keep one of each such pair
    (cd "$1" && find . -type f | LC_ALL=C sort | awk '{ k = tolower($0) } seen[k]++' |
        tr '\n' '\0' | xargs -0 -r rm -f)
}
gather_exe() { # about 24 MB of native programs
    local total=0 f
    while IFS= read -r f; do
        cp "$f" "$1/"
        total=$((total + $(stat -c %s "$f")))
        [ $total -gt 24000000 ] && break
    done < <(find /usr/bin -maxdepth 1 -type f -size +100k -size -4M | sort)
}
gather_pcm() { # 40 s of synthesised stereo music, 44.1 kHz, 16-bit
    python3 "$here/gen_pcm.py" "$1/music.wav" 40
}
gather text gather_text
gather exe gather_exe
gather pcm gather_pcm

# --- measuring --------------------------------------------------------------
best=
timeit() { # command...: sets best to the fastest of $repeat runs, in seconds
    local i start stop
    best=
    for ((i = 0; i < repeat; i++)); do
        start=$(date +%s.%N)
        "$@" > /dev/null
        stop=$(date +%s.%N)
        best=$(awk -v a="$start" -v b="$stop" -v m="$best" \
            'BEGIN { t = b - a; if (m != "" && m < t) t = m; printf "%.3f", t }')
    done
}

table=$results/table.txt
: > "$table"
declare -A size pack unpack
row() { # kind method bytes original packsec unpacksec: gzip -9 of the kind comes first
    size[$1,$2]=$3
    pack[$1,$2]=$5
    unpack[$1,$2]=$6
    awk -v k="$1" -v m="$2" -v b="$3" -v o="$4" -v p="$5" -v u="$6" -v g="${size[$1,gzip -9]}" \
        'BEGIN { printf "%-5s %-10s %12d %7.3f %8.3f %8.2f %8.2f\n", k, m, b, b / o, b / g, p, u }' |
        tee -a "$table"
}

printf '%-5s %-10s %12s %7s %8s %8s %8s\n' kind method bytes ratio vs-gz9 pack-s unpack-s | tee -a "$table"
for kind in text exe pcm; do
    dir=$corpus/$kind
    out=$results/$kind
    (cd "$dir" && find . -type f | LC_ALL=C sort) > "$out.list"
    (cd "$dir" && tar cf "$out.tar" -T "$out.list")
    original=$(cd "$dir" && tr '\n' '\0' < "$out.list" | xargs -0 cat | wc -c)
    files=$(wc -l < "$out.list")
    echo "# $kind: $files files, $original bytes" | tee -a "$table"

    for level in 9 6; do
        timeit sh -c "gzip -$level -c '$out.tar' > '$out.tar.$level.gz'"
        p=$best
        timeit gzip -dc "$out.tar.$level.gz"
        row "$kind" "gzip -$level" "$(stat -c %s "$out.tar.$level.gz")" "$original" "$p" "$best"
    done
    timeit sh -c "xz -6 -T1 -c '$out.tar' > '$out.tar.xz'"
    p=$best
    timeit xz -dc "$out.tar.xz"
    row "$kind" "xz -6" "$(stat -c %s "$out.tar.xz")" "$original" "$p" "$best"
    timeit sh -c "rm -f '$out.zip' && cd '$dir' && zip -q -9 '$out.zip' -@ < '$out.list'"
    p=$best
    timeit unzip -tqq "$out.zip"
    row "$kind" "zip -9" "$(stat -c %s "$out.zip")" "$original" "$p" "$best"

    for options in "-m1" "-m3" "-m5" "-m5 -s"; do
        archive=$out${options// /}.qel
        # shellcheck disable=SC2086 # the options are meant to split
        timeit sh -c "cd '$dir' && '$qel' a $options '$archive' ."
        p=$best
        timeit "$qel" t "$archive"
        row "$kind" "qel $options" "$(stat -c %s "$archive")" "$original" "$p" "$best"
    done
done

# --- targets ----------------------------------------------------------------
target() { # text actual limit: "actual <= limit" as met / missed with the factor
    awk -v t="$1" -v a="$2" -v l="$3" 'BEGIN {
        printf "%-52s %-6s %.3f\n", t, (a <= l ? "met" : "MISSED"), (l > 0 ? a / l : 0) }' | tee -a "$table"
}
echo "# targets (value / limit; met when <= 1)" | tee -a "$table"
target "text: qel -m5 -s <= 0.85 x gzip -9" "${size[text,qel -m5 -s]}" \
    "$(awk -v g="${size[text,gzip -9]}" 'BEGIN { print 0.85 * g }')"
target "text: qel -m5 -s <= 0.75 x zip -9" "${size[text,qel -m5 -s]}" \
    "$(awk -v g="${size[text,zip -9]}" 'BEGIN { print 0.75 * g }')"
target "pcm:  qel -m5 <= 0.80 x gzip -9" "${size[pcm,qel -m5]}" \
    "$(awk -v g="${size[pcm,gzip -9]}" 'BEGIN { print 0.80 * g }')"
target "exe:  qel -m5 <= 0.95 x gzip -9" "${size[exe,qel -m5]}" \
    "$(awk -v g="${size[exe,gzip -9]}" 'BEGIN { print 0.95 * g }')"
for kind in text exe pcm; do
    target "$kind: qel t (-m5) time <= gzip -d time (of -9)" "${unpack[$kind,qel -m5]}" "${unpack[$kind,gzip -9]}"
    target "$kind: qel -m1 pack time <= gzip -6 time" "${pack[$kind,qel -m1]}" "${pack[$kind,gzip -6]}"
done
echo "table written to $table"
