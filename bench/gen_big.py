#!/usr/bin/env python3
"""Generates a large payload for the memory lines of the benchmark: a file
(or a tree of 1 MiB files) of the given size, text-like lines that change a
little every 256 KiB, so that every level packs it quickly while it still
makes matches, literals and new blocks throughout.

usage: gen_big.py PATH SIZE_MB [tree]"""
import os
import random
import sys

BLOCK = 256 * 1024
FILE = 1024 * 1024


def blocks(total):
    rng = random.Random(16)
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(3000)]
    lines = []
    while sum(len(x) for x in lines) < BLOCK:
        lines.append(" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + "\n")
    made = 0
    while made < total:
        for _ in range(8):  # a few lines change in each block
            lines[rng.randrange(len(lines))] = " ".join(rng.choice(words) for _ in range(9)) + "\n"
        block = "".join(lines).encode()[:BLOCK]
        block = block[:total - made]
        made += len(block)
        yield block


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    path, total = sys.argv[1], int(sys.argv[2]) * 1000 * 1000
    tree = len(sys.argv) > 3 and sys.argv[3] == "tree"
    if not tree:
        with open(path, "wb") as out:
            for block in blocks(total):
                out.write(block)
        return
    os.makedirs(path, exist_ok=True)
    out, written, index = None, FILE, 0
    for block in blocks(total):
        while block:
            if written == FILE:
                if out:
                    out.close()
                folder = os.path.join(path, "d%03d" % (index // 100))
                os.makedirs(folder, exist_ok=True)
                out = open(os.path.join(folder, "f%05d.txt" % index), "wb")
                index, written = index + 1, 0
            piece = block[:FILE - written]
            out.write(piece)
            written += len(piece)
            block = block[len(piece):]
    if out:
        out.close()


main()
