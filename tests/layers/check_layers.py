#!/usr/bin/env python3
"""The module's layers, checked: no file of a layer includes a header of a
layer above it. docs/ARCHITECTURE.md describes the layers.

    check_layers.py SOURCE_DIR            fails (exit 1) naming every include that reaches up
    check_layers.py SOURCE_DIR --table    prints the includes by folder as a Markdown table
"""
import os
import re
import sys

# Bottom first. A folder may include its own headers and those of the
# folders before it.
LAYERS = ["platform", "integrity", "run", "unpack", "archive", "extract", "record",
          "script", "ui", "uninstall", "shell"]
# The encoder side is the tool's: it may use the core, and nothing of the
# module's layers above it may use it.
TOOL_SIDE = {"pack": "extract"}
INCLUDE = re.compile(r'\s*#\s*include\s+"([a-z_0-9]+)/')


def rank(folder):
    if folder in TOOL_SIDE:
        return LAYERS.index(TOOL_SIDE[folder]) + 0.5
    return LAYERS.index(folder) if folder in LAYERS else None


# Inside the seam: what both platforms share is below each platform's own.
PLATFORM_OWN = ("platform/linux/", "platform/win32/", "platform/entry/", "platform/rcgen/")


def includes(source):
    """(file, its folder, included folder) for every project include under src/."""
    src = os.path.join(source, "src")
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(path, src).split(os.sep)[0]
            # the build's own tools (the resource generator packs with the encoder)
            if os.path.relpath(path, src).startswith((os.path.join("platform", "rcgen"),
                                                      os.path.join("platform", "elftrim"))):
                folder = "pack"
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m:
                        yield os.path.relpath(path, source), folder, m.group(1), line


def reaches_up(path, folder, used, line):
    if rank(used) > rank(folder):
        return f"{path} includes a header of {used}/, a layer above {folder}/"
    common = path.replace(os.sep, "/").startswith("src/platform/common/")
    if common and any('"' + own in line for own in PLATFORM_OWN):
        return f"{path} (shared by both platforms) includes a header of one platform's own"
    return None


def main():
    source = sys.argv[1]
    counts = {}
    upward = []
    for path, folder, used, line in includes(source):
        if rank(folder) is None or rank(used) is None:
            continue
        counts[(folder, used)] = counts.get((folder, used), 0) + 1
        why = reaches_up(path, folder, used, line)
        if why:
            upward.append(why)
    if "--table" in sys.argv:
        folders = [f for f in LAYERS + list(TOOL_SIDE) if any(k[0] == f for k in counts)]
        print("| includes → | " + " | ".join(folders) + " |")
        print("|---|" + "---:|" * len(folders))
        for f in folders:
            cells = [str(counts.get((f, u), "")) if f != u else "·" for u in folders]
            print(f"| **{f}** | " + " | ".join(cells) + " |")
        return 0
    for line in upward:
        print(line, file=sys.stderr)
    if upward:
        print(f"{len(upward)} includes reach a higher layer; the order, bottom first: "
              + " < ".join(LAYERS), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
