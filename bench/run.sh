#!/usr/bin/env bash
# Compression benchmark: packs four corpora (a text tree of many small files,
# executables, generated 16-bit stereo PCM, real recordings made from the
# machine's packages: speech rendered by espeak-ng and the sounds they ship,
# converted by sox to 16-bit PCM at several rates and channel counts) with
# `qel a` at -m1, -m3, -m5 and -m5 -s (text and executables also at -m5 -s
# on one thread and on eight) and tests each archive with `qel t`, beside
# gzip -6/-9, bzip2 -9, xz -6 and zstd -19 with qel's 1 MiB window (over a
# tar of the corpus) and zip -9 (tested with unzip -t); then data that does
# not pack (200 MB of generated noise, and 120 packages of the machine's
# package cache, or compressed files of /usr/share where it has too few)
# beside gzip -1, zstd -3 and zip -9. Prints sizes, ratios to each peer,
# pack and unpack seconds (the best of REPEAT runs, default 3), the peak
# memory of packing 100 MB and 1 GB (a file and a tree, generated), qel t of
# the text and executables timed in turn with gzip -d, the silent install
# of a Windows installer under Wine timed in turn with NSIS's
# (windows_install.sh), then the targets.
# HUGE=1 also runs bench/huge_file.sh: files of 5 GiB packed, listed,
# tested, extracted and installed (about 9.5 GB in HUGE_DIR at the peak).
#
# The corpus is gathered on this machine (or generated) into bench/corpus,
# which is not committed; delete it to gather it again. Results go to
# bench/results. BUILD_DIR picks the build whose qel is measured; MEMORY=0
# skips the memory lines (they need about 2 GB of disk).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
qel=$build/bin/qel
corpus=$here/corpus
results=$here/results
repeat=${REPEAT:-3}

missing=()
for tool in gzip xz bzip2 zstd zip unzip tar python3 awk espeak-ng sox /usr/bin/time; do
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
gather_rec() { # real recordings as 16-bit PCM: speech and the sounds of packages
    local text=/usr/share/common-licenses/GPL-3 f
    head -c 1200 "$text" > "$1/speech.txt"
    espeak-ng -v en-us -s 165 -w "$1/us.wav" -f "$1/speech.txt"
    espeak-ng -v en-gb -p 70 -s 150 -w "$1/gb.wav" -f "$1/speech.txt"
    sox "$1/us.wav" -b 16 "$1/speech-22k-mono.wav"
    sox "$1/gb.wav" -b 16 -r 16000 "$1/speech-16k-mono.wav"
    sox -M "$1/us.wav" "$1/gb.wav" -b 16 -r 44100 "$1/speech-44k-stereo.wav" trim 0 30
    rm "$1/us.wav" "$1/gb.wav" "$1/speech.txt"
    mkdir "$1/alsa" "$1/desktop"
    cp /usr/share/sounds/alsa/*.wav "$1/alsa/"
    sox -M /usr/share/sounds/alsa/Front_Left.wav /usr/share/sounds/alsa/Front_Right.wav \
        -b 16 -r 44100 "$1/alsa-44k-stereo.wav"
    for f in /usr/share/sounds/freedesktop/stereo/*.oga; do
        sox "$f" -b 16 "$1/desktop/$(basename "$f" .oga).wav"
    done
}
gather_random() { # 200 MB that do not pack, the same on every run
    python3 -c '
import random, sys
r = random.Random(28)
with open(sys.argv[1], "wb") as out:
    for _ in range(200):
        out.write(r.randbytes(1000000))' "$1/noise.bin"
}
gather_packed() { # already compressed files: packages from the cache, else /usr/share's
    local count=0 f
    while IFS= read -r f; do
        cp "$f" "$1/" && count=$((count + 1))
    done < <(find /var/cache/apt/archives -maxdepth 1 -name '*.deb' -size +300k -size -2M | LC_ALL=C sort | head -120)
    if [ $count -lt 60 ]; then
        find /usr/share \( -name '*.gz' -o -name '*.png' -o -name '*.jpg' -o -name '*.jar' -o -name '*.zip' \) \
            -type f -size +20k -size -2M 2> /dev/null | LC_ALL=C sort | head -600 |
            while IFS= read -r f; do cp "$f" "$1/$count-$(basename "$f")" && count=$((count + 1)); done
    fi
}
gather text gather_text
gather exe gather_exe
gather pcm gather_pcm
gather rec gather_rec
gather random gather_random
gather packed gather_packed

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
peers=("gzip -9" "bzip2 -9" "xz -6" "zstd -19")
row() { # kind method bytes original packsec unpacksec: the peers of the kind come first
    size[$1,$2]=$3
    pack[$1,$2]=$5
    unpack[$1,$2]=$6
    local ratios="" p
    for p in "${peers[@]}"; do
        ratios+=$(awk -v b="$3" -v g="${size[$1,$p]:-0}" 'BEGIN { if (g > 0) printf " %7.3f", b / g; else printf " %7s", "-" }')
    done
    awk -v k="$1" -v m="$2" -v b="$3" -v o="$4" -v p="$5" -v u="$6" -v r="$ratios" \
        'BEGIN { printf "%-6s %-14s %11d %6.3f%s %7.2f %7.2f\n", k, m, b, b / o, r, p, u }' |
        tee -a "$table"
}
peer() { # kind method extension compress decompress: over the kind's tar
    local kind=$1 method=$2 file=$out.tar.$3 p
    timeit sh -c "$4 < '$out.tar' > '$file'"
    p=$best
    timeit sh -c "$5 < '$file'"
    row "$kind" "$method" "$(stat -c %s "$file")" "$original" "$p" "$best"
}

printf '%-6s %-14s %11s %6s %7s %7s %7s %7s %7s %7s\n' kind method bytes ratio vs-gz9 vs-bz2 vs-xz6 vs-zstd \
    pack-s unpack-s | tee -a "$table"
begin_kind() { # kind: the file list, the tar and the size of the corpus
    dir=$corpus/$1
    out=$results/$1
    (cd "$dir" && find . -type f | LC_ALL=C sort) > "$out.list"
    (cd "$dir" && tar cf "$out.tar" -T "$out.list")
    original=$(cd "$dir" && tr '\n' '\0' < "$out.list" | xargs -0 cat | wc -c)
    files=$(wc -l < "$out.list")
    echo "# $1: $files files, $original bytes" | tee -a "$table"
}
qel_rows() { # kind options...: a row for qel a with each set of options
    local kind=$1 options archive
    shift
    for options in "$@"; do
        archive=$out${options// /}.qel
        # shellcheck disable=SC2086 # the options are meant to split
        timeit sh -c "cd '$dir' && '$qel' a --replace $options '$archive' ."
        p=$best
        timeit "$qel" t "$archive"
        row "$kind" "qel $options" "$(stat -c %s "$archive")" "$original" "$p" "$best"
    done
}
zip_row() { # kind
    timeit sh -c "rm -f '$out.zip' && cd '$dir' && zip -q -9 '$out.zip' -@ < '$out.list'"
    p=$best
    timeit unzip -tqq "$out.zip"
    row "$1" "zip -9" "$(stat -c %s "$out.zip")" "$original" "$p" "$best"
}

for kind in text exe pcm rec; do
    begin_kind $kind

    peer "$kind" "gzip -9" 9.gz "gzip -9 -c" "gzip -dc"
    peer "$kind" "gzip -6" 6.gz "gzip -6 -c" "gzip -dc"
    peer "$kind" "bzip2 -9" bz2 "bzip2 -9 -c" "bzip2 -dc"
    peer "$kind" "xz -6" xz "xz -6 -T1 -c" "xz -dc"
    peer "$kind" "zstd -19" zst "zstd -q -19 --zstd=wlog=20 -T1 -c" "zstd -q -dc"
    zip_row $kind
    qel_rows $kind "-m1" "-m3" "-m5" "-m5 -s"
    # the same archive on one thread and on eight (qel a's default is one a processor)
    case $kind in text | exe) qel_rows $kind "-m5 -s -T1" "-m5 -s -T8" ;; esac
    # zstd over the files in the order qel -m5 -s stores them (alike files
    # side by side): what that order alone gives a peer
    python3 "$here/archive_walk.py" "$out-m5-s.qel" "$out.solid.names" > /dev/null
    sed 's|^|./|' "$out.solid.names" > "$out.solid.list"
    if [ "$(LC_ALL=C sort "$out.solid.list")" = "$(cat "$out.list")" ]; then
        (cd "$dir" && tar cf "$out.solid.tar" -T "$out.solid.list")
        timeit sh -c "zstd -q -19 --zstd=wlog=20 -T1 -c < '$out.solid.tar' > '$out.solid.tar.zst'"
        p=$best
        timeit sh -c "zstd -q -dc < '$out.solid.tar.zst'"
        row "$kind" "zstd qel-s" "$(stat -c %s "$out.solid.tar.zst")" "$original" "$p" "$best"
    else
        echo "# $kind: the archive's names are not the corpus's; no zstd row in qel's order" | tee -a "$table"
    fi
done
# data that does not pack, beside the quick peers
for kind in random packed; do
    begin_kind $kind
    peer "$kind" "gzip -1" 1.gz "gzip -1 -c" "gzip -dc"
    peer "$kind" "zstd -3" 3.zst "zstd -q -3 -T1 -c" "zstd -q -dc"
    zip_row $kind
    qel_rows $kind "-m1" "-m3" "-m5" "-m3 -s" "-m5 -s"
done
echo "(zstd -19 runs with --zstd=wlog=20: qel's 1 MiB window; xz and zstd on one thread)" | tee -a "$table"

# --- memory -----------------------------------------------------------------
# The peak resident size of qel a for a generated file and a generated tree
# of 1 MiB files, 100 MB and 1 GB each, on one thread: packing holds a
# bounded amount, so the 1 GB peaks are those of 100 MB; then the 1 GB
# peaks on eight threads, each of which holds its own parse and pieces.
declare -A peak
if [ "${MEMORY:-1}" != 0 ]; then
    big=$corpus/big
    mkdir -p "$big"
    for mb in 100 1000; do
        [ -f "$big/file$mb" ] || python3 "$here/gen_big.py" "$big/file$mb" "$mb"
        [ -d "$big/tree$mb" ] || { python3 "$here/gen_big.py" "$big/tree$mb.part" "$mb" tree &&
            mv "$big/tree$mb.part" "$big/tree$mb"; }
    done
    echo "# peak memory of qel a (maximum resident size)" | tee -a "$table"
    for options in "-m1 -T1" "-m5 -s -T1" "-m1 -T8" "-m5 -s -T8"; do
        for shape in file tree; do
            for mb in 100 1000; do
                case $options in *T8) [ $mb = 100 ] && continue ;; esac
                # shellcheck disable=SC2086
                /usr/bin/time -f %M -o "$results/peak" "$qel" a --replace $options "$results/big.qel" "$big/$shape$mb" > /dev/null
                peak[$options,$shape,$mb]=$(cat "$results/peak")
                rm -f "$results/big.qel"
                awk -v o="$options" -v s="$shape" -v m="$mb" -v k="${peak[$options,$shape,$mb]}" \
                    'BEGIN { printf "mem   %-14s %-4s %5d MB %8.1f MiB\n", o, s, m, k / 1024 }' | tee -a "$table"
            done
        done
    done
fi

# --- the installer's integrity check --------------------------------------
# A 100 MB installer (copies of the executables corpus, packed at -m1): the
# time its start-up check of the integrity record takes (--list checks, then
# only lists) beside the time of a silent install into a scratch folder.
check_s= install_s=
module=$build/bin/qelsfx
if [ -x "$module" ] && [ "$(stat -c %s "$module")" -le 131068 ]; then
    installer=$results/installer
    rm -rf "$installer" && mkdir -p "$installer/payload"
    printf 'Setup\n{\nInclude *.*\nExtract\n}\n' > "$installer/script.txt"
    # the executables pack to about 0.4 of their size at -m1: copies enough
    # for 100 MB packed
    exe_bytes=$(du -sb "$corpus/exe" | cut -f1)
    for ((copy = 0; copy <= 250000000 / exe_bytes; copy++)); do
        cp -r "$corpus/exe" "$installer/payload/copy$copy"
    done
    (cd "$installer/payload" && "$qel" a -m1 -z ../script.txt --sfx "$module" ../setup . > /dev/null)
    installer_mb=$(( $(stat -c %s "$installer/setup") / 1000000 ))
    timeit env HOME="$installer" "$installer/setup" --list
    check_s=$best
    timeit sh -c "rm -rf '$installer/target' && HOME='$installer' '$installer/setup' --silent --target '$installer/target'"
    install_s=$best
    echo "# integrity check of a ${installer_mb} MB installer: ${check_s} s; its silent install: ${install_s} s" | tee -a "$table"
    rm -rf "$installer"
fi

# --- unpacking against gzip -d ---------------------------------------------
# qel t of the -m5 and -m5 -s archives and gzip -d of the tar, run in turn
# (so that a busy moment of the machine strikes both alike), the best of
# three times REPEAT runs each.
declare -A turn
alternate() { # kind
    local kind=$1 out=$results/$1 i name
    for name in gzip m5 m5s; do turn[$kind,$name]=; done
    for ((i = 0; i < 3 * repeat; i++)); do
        for name in gzip m5 m5s; do
            case $name in
            gzip) timeit1 sh -c "gzip -dc < '$out.tar.9.gz'" ;;
            m5) timeit1 "$qel" t "$out-m5.qel" ;;
            m5s) timeit1 "$qel" t "$out-m5-s.qel" ;;
            esac
            turn[$kind,$name]=$(awk -v a="$once" -v m="${turn[$kind,$name]}" \
                'BEGIN { if (m != "" && m < a) a = m; printf "%.3f", a }')
        done
    done
    echo "# $kind unpacking, in turn: gzip -d ${turn[$kind,gzip]} s, qel t -m5 ${turn[$kind,m5]} s," \
        "-m5 -s ${turn[$kind,m5s]} s" | tee -a "$table"
}
once=
timeit1() { # command...: sets once to the seconds of one run
    local start stop
    start=$(date +%s.%N)
    "$@" > /dev/null
    stop=$(date +%s.%N)
    once=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }')
}
alternate text
alternate exe

# --- the cost of rollback --------------------------------------------------
# A silent install of 100,000 small files in 400 folders, with its journal
# (the default) and with SetRollback 0, run in turn, the best of three each.
if [ -x "$module" ] && [ "$(stat -c %s "$module")" -le 131068 ]; then
    many=$results/many
    rm -rf "$many" && mkdir -p "$many/payload"
    python3 - "$many/payload" <<'PY'
import os, sys
for d in range(400):
    folder = os.path.join(sys.argv[1], 'd%d' % d)
    os.mkdir(folder)
    for f in range(250):
        with open(os.path.join(folder, 'f%d.txt' % f), 'w') as out:
            out.write('file %d %d\n' % (d, f))
PY
    for mode in on off; do
        { printf 'Setup\n{\n'; [ $mode = off ] && printf 'SetRollback 0\n'; printf 'Include *.*\nExtract\n}\n'; } \
            > "$many/script-$mode.txt"
        (cd "$many/payload" && "$qel" a -m1 -z "../script-$mode.txt" --sfx "$module" "../setup-$mode" . > /dev/null)
    done
    declare -A rollback
    for ((i = 0; i < 3; i++)); do
        for mode in on off; do
            rm -rf "$many/target"
            timeit1 env HOME="$many" "$many/setup-$mode" --silent --target "$many/target"
            rollback[$mode]=$(awk -v a="$once" -v m="${rollback[$mode]:-}" \
                'BEGIN { if (m != "" && m < a) a = m; printf "%.3f", a }')
        done
    done
    echo "# silent install of 100,000 files: with rollback ${rollback[on]} s, with SetRollback 0 ${rollback[off]} s" |
        tee -a "$table"
    rm -rf "$many"
fi

# --- the Windows installer under Wine, beside NSIS -------------------------------
# (skipped, with its reason, without Wine, makensis or the Windows module)
wine_lines=$(bash "$here/windows_install.sh" "$qel" "$root/build-win32/bin/qelsfx.exe" "$corpus/windows-install" \
    "${WINE_ROUNDS:-11}") && echo "$wine_lines" | tee -a "$table" || echo "$wine_lines"
wine_best() { echo "$wine_lines" | awk -v n="$1" '$1 == "install" && $2 == n {print $6 / 1000}'; }

# --- targets ----------------------------------------------------------------
target() { # text actual limit: "actual <= limit" as met / missed with the factor
    awk -v t="$1" -v a="$2" -v l="$3" 'BEGIN {
        printf "%-58s %-6s %.3f\n", t, (a <= l ? "met" : "MISSED"), (l > 0 ? a / l : 0) }' | tee -a "$table"
}
times() { # factor value
    awk -v f="$1" -v v="$2" 'BEGIN { print f * v }'
}
echo "# targets (value / limit; met when <= 1)" | tee -a "$table"
target "text: qel -m5 -s <= 0.85 x gzip -9" "${size[text,qel -m5 -s]}" "$(times 0.85 "${size[text,gzip -9]}")"
target "text: qel -m5 -s <= 0.75 x zip -9" "${size[text,qel -m5 -s]}" "$(times 0.75 "${size[text,zip -9]}")"
target "pcm:  qel -m5 <= 0.80 x gzip -9" "${size[pcm,qel -m5]}" "$(times 0.80 "${size[pcm,gzip -9]}")"
target "exe:  qel -m5 <= 0.95 x gzip -9" "${size[exe,qel -m5]}" "$(times 0.95 "${size[exe,gzip -9]}")"
target "text: qel -m5 -s <= zstd -19 (1 MiB window)" "${size[text,qel -m5 -s]}" "${size[text,zstd -19]}"
target "exe:  qel -m5 -s <= zstd -19 (1 MiB window)" "${size[exe,qel -m5 -s]}" "${size[exe,zstd -19]}"
target "rec:  qel -m5 -s <= xz -6" "${size[rec,qel -m5 -s]}" "${size[rec,xz -6]}"
target "rec:  qel -m5 -s <= 0.90 x xz -6 (moonshot)" "${size[rec,qel -m5 -s]}" "$(times 0.90 "${size[rec,xz -6]}")"
for kind in text exe; do
    target "$kind: qel t (-m5) <= 0.50 x gzip -d, in turn" "${turn[$kind,m5]}" "$(times 0.50 "${turn[$kind,gzip]}")"
    target "$kind: qel t (-m5 -s) <= 0.50 x gzip -d, in turn" "${turn[$kind,m5s]}" "$(times 0.50 "${turn[$kind,gzip]}")"
done
for kind in text exe pcm rec; do
    target "$kind: qel -m5 pack time <= xz -6 pack time" "${pack[$kind,qel -m5]}" "${pack[$kind,xz -6]}"
    target "$kind: qel -m5 -s pack time <= xz -6 pack time" "${pack[$kind,qel -m5 -s]}" "${pack[$kind,xz -6]}"
    target "$kind: qel t (-m5) time <= gzip -d time (of -9)" "${unpack[$kind,qel -m5]}" "${unpack[$kind,gzip -9]}"
    target "$kind: qel -m1 pack time <= gzip -6 time" "${pack[$kind,qel -m1]}" "${pack[$kind,gzip -6]}"
done
for kind in text exe; do
    target "$kind: qel -m5 -s on 8 threads >= 4 x as fast as on 1" "${pack[$kind,qel -m5 -s -T8]}" \
        "$(times 0.25 "${pack[$kind,qel -m5 -s -T1]}")"
done
for options in "-m1" "-m3" "-m5" "-m3 -s" "-m5 -s"; do
    target "random: qel $options pack time <= 1.5 x gzip -1" "${pack[random,qel $options]}" \
        "$(times 1.5 "${pack[random,gzip -1]}")"
    target "packed: qel $options pack time <= zip -9" "${pack[packed,qel $options]}" "${pack[packed,zip -9]}"
done
if [ -n "$(wine_best qel)" ]; then
    target "Windows: qel silent install under Wine <= NSIS solid LZMA's (best in turn)" "$(wine_best qel)" \
        "$(wine_best nsis-lzma)"
fi
if [ -n "$check_s" ]; then
    target "installer: integrity check <= 0.1 x its extraction" "$check_s" "$(times 0.1 "$install_s")"
fi
if [ "${MEMORY:-1}" != 0 ]; then
    for options in "-m1 -T1" "-m5 -s -T1"; do
        for shape in file tree; do
            # the slack: a packed file under 1 MiB stays in memory, a larger one
            # fills that much before it moves to the scratch file
            target "memory: qel a $options, $shape: 1 GB peak <= 100 MB peak + 2 MiB" \
                "${peak[$options,$shape,1000]}" "$((peak[$options,$shape,100] + 2048))"
        done
    done
fi
# The installer modules' bytes by section and by folder, for each tree that
# has one (make win32, make aarch64 build the others).
sizes=$results/module_size.md
python3 "$root/bench/module_size.py" "$root/build" "$root/build-win32" "$root/build-aarch64" > "$sizes" &&
    echo "module sizes written to $sizes"
if [ "${HUGE:-0}" != 0 ]; then
    bash "$here/huge_file.sh" | tee -a "$table"
fi
echo "table written to $table"
