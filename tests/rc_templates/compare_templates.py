#!/usr/bin/env python3
"""The dialog templates qel_rcgen writes for the module are the Windows
resource compiler's, byte for byte, so that the packed dialogs make the
same dialogs on both platforms as the plain resources did.

    compare_templates.py RCGEN WINDRES SCRATCH RC_FILE [INCLUDE_DIR...]
"""
import os
import struct
import subprocess
import sys


def text_or_number(data, at):
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return "#%d" % struct.unpack_from("<H", data, at + 2)[0], at + 4
    name = ""
    while True:
        (c,) = struct.unpack_from("<H", data, at)
        at += 2
        if c == 0:
            return name, at
        name += chr(c)


def compiler_dialogs(res):
    """The RT_DIALOG resources of a .res file, by upper-case name."""
    data, at, out = open(res, "rb").read(), 0, {}
    while at + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, h = text_or_number(data, at + 8)
        name, h = text_or_number(data, h)
        if kind == "#5":
            out[name.upper()] = data[at + header:at + header + size]
        at = (at + header + size + 3) & ~3
    return out


def generator_dialogs(blob):
    """The templates of the generator's unpacked form, by upper-case name."""
    data, at, out = open(blob, "rb").read(), 0, {}
    while at < len(data):
        end = data.index(b"\0", at)
        name = data[at:end].decode("ascii")
        at = (end + 4) & ~3
        (size,) = struct.unpack_from("<I", data, at)
        out[name.upper()] = data[at + 4:at + 4 + size]
        at = (at + 4 + size + 3) & ~3
    return out


def main():
    rcgen, windres, scratch, rc = sys.argv[1:5]
    includes = sys.argv[5:]
    os.makedirs(scratch, exist_ok=True)
    blob, res = os.path.join(scratch, "templates.bin"), os.path.join(scratch, "templates.res")
    flags = [f for d in includes for f in ("-I", d)]
    subprocess.run([rcgen, "--templates", "-o", blob] + flags + [rc], check=True)
    subprocess.run([windres] + flags + [rc, "-O", "res", "-o", res], check=True, cwd=scratch)
    ours, theirs = generator_dialogs(blob), compiler_dialogs(res)
    failed = sorted(set(ours) ^ set(theirs))
    if failed:
        print("dialogs only one of them has:", failed)
    for name in sorted(set(ours) & set(theirs)):
        a, b = ours[name], theirs[name]
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            print(f"{name}: differs from byte {at} ({len(a)} bytes against {len(b)})")
            failed.append(name)
    print(f"{len(theirs)} dialogs compared, {len(failed)} differ")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
