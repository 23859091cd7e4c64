#!/usr/bin/env bash
# The main job: pack the example payload, list it, test it, extract it and
# compare the result with what was packed: bytes, modification times (to the
# 2 seconds that DOS times keep) and read-only bits.
set -euo pipefail
cd "$(dirname "$0")/.."
qel=build/bin/qel
out=build/demo
rm -rf "$out"
mkdir -p "$out"

# git keeps neither empty folders nor file modes: add both to a copy.
cp -a examples/payload "$out/payload"
mkdir -p "$out/payload/logs"
chmod a-w "$out/payload/licence.txt"

"$qel" a "$out/payload.qel" -z examples/install.txt "$out/payload"
"$qel" l "$out/payload.qel"
"$qel" t "$out/payload.qel"
"$qel" x "$out/payload.qel" -o "$out/extracted"

original="$out/payload"
copy="$out/extracted/payload"
diff -r "$original" "$copy"
( cd "$original" && find . | sort ) > "$out/original.list"
( cd "$copy" && find . | sort ) > "$out/extracted.list"
diff "$out/original.list" "$out/extracted.list"

problems=0
while IFS= read -r path; do
    a="$original/$path" b="$copy/$path"
    if [ -f "$a" ]; then
        ta=$(stat -c %Y "$a") tb=$(stat -c %Y "$b")
        if [ $(( ta - ta % 2 )) -ne "$tb" ]; then
            echo "demo: $path: modified $tb, expected $(( ta - ta % 2 ))" >&2
            problems=1
        fi
    fi
    # The owner's write bit (test -w is always true for root).
    wa=$(( 0$(stat -c %a "$a") & 0200 )) wb=$(( 0$(stat -c %a "$b") & 0200 ))
    if [ "$wa" -ne "$wb" ]; then
        echo "demo: $path: read-only bit differs" >&2
        problems=1
    fi
done < "$out/original.list"
[ "$problems" -eq 0 ]
echo "demo: the extracted tree equals what was packed (bytes, times, read-only bits)"
