#!/usr/bin/env bash
# The main job: pack the example payload, list it, test it, extract it and
# compare the result with the original.
set -euo pipefail
cd "$(dirname "$0")/.."
qel=build/bin/qel
out=build/demo
rm -rf "$out"
mkdir -p "$out"
"$qel" a "$out/payload.qel" -z examples/install.txt examples/payload
"$qel" l "$out/payload.qel"
"$qel" t "$out/payload.qel"
"$qel" x "$out/payload.qel" -o "$out/extracted"
diff -r examples/payload "$out/extracted/payload"
echo "demo: the extracted tree equals examples/payload"
