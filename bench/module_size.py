#!/usr/bin/env python3
"""Where the installer modules' bytes go.

    module_size.py BUILD_DIR...

For each tree's modules (BUILD_DIR/bin/qelsfx or qelsfx.exe, and the one
without the uninstaller, qelsfx-lite) prints its file
size, its sections, and its code and constant data by source folder. The
folders come from a link map: the module is linked again as its build links
it, with a map and into a scratch file (the Linux module without link-time
optimisation, which would blur the folders; its figures by folder are
therefore those of a module a little larger than the real one).
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile


def sections(path, objdump):
    """(name, size) of every section the file holds bytes of."""
    out = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"\s*\d+\s+(\S+)\s+([0-9a-f]+)\s", line)
        if m:
            found.append((m.group(1), int(m.group(2), 16)))
    return found


def object_folders(build):
    """(library, object file) -> the source folder it was compiled from."""
    folders = {}
    top = os.path.join(build, "src", "CMakeFiles")
    for library in os.listdir(top) if os.path.isdir(top) else []:
        if not library.endswith(".dir"):
            continue
        for root, _, files in os.walk(os.path.join(top, library)):
            for name in files:
                if name.endswith((".cpp.o", ".cpp.obj")):
                    parts = os.path.relpath(root, os.path.join(top, library)).split(os.sep)
                    parts = [p for p in parts if p not in ("..", "src")]
                    folder = "/".join(parts[:2]) if parts and parts[0] == "platform" else (parts[0] if parts and parts[0] != "." else "resources (dialog tables)")
                    folders[(library[:-4], name)] = folder
    return folders


def folder_of(member, folders):
    """The source folder an input file of the link comes from."""
    m = re.search(r"lib([a-z_0-9]+)\.a\(([^)]+)\)$", member)
    if m and (m.group(1), m.group(2)) in folders:
        return folders[(m.group(1), m.group(2))]
    if m:
        # objects of an object library (the decoder) sit in the library that takes them
        decoder = m.group(1).replace("_core", "_decoder")
        if (decoder, m.group(2)) in folders:
            return folders[(decoder, m.group(2))]
    m = re.search(r"CMakeFiles/([a-z_0-9]+)\.dir/(.+)$", member)
    if m:
        name = os.path.basename(m.group(2))
        if (m.group(1), name) in folders:
            return folders[(m.group(1), name)]
        if "resources" in name or name.endswith(".res"):
            return "resources"
        if m.group(1) in ("qelsfx", "qel_windows_entry"):
            return "platform/entry"
    if member.endswith(".res") or "_resources" in member:
        return "resources"
    if "delay" in member:
        return "delay-load stubs"
    return "system libraries"


def map_by_folder(map_text, folders):
    """Bytes of code and constant data by folder, from a GNU ld map."""
    sizes = {}
    lines = map_text.splitlines()
    start = next((i for i, l in enumerate(lines) if l.startswith("Linker script and memory map")), 0)
    pending = None
    for line in lines[start:]:
        m = re.match(r"\s(\.(?:text|rodata|rdata)\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line)
        if m:
            size, member = int(m.group(3), 16), m.group(4)
        else:
            if re.match(r"\s(\.(?:text|rodata|rdata)\S*)\s*$", line):
                pending = True
                continue
            m = re.match(r"\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line) if pending else None
            pending = None
            if not m:
                continue
            size, member = int(m.group(2), 16), m.group(3)
        folder = folder_of(member, folders)
        sizes[folder] = sizes.get(folder, 0) + size
    return sizes


def relink_with_map(build, windows, name):
    """Links the module again with a map; returns the map's text, or None."""
    target = name.replace("-", "_")
    link = os.path.join(build, "src", "CMakeFiles", target + ".dir", "link.txt")
    if not os.path.exists(link):
        return None
    commands = [l for l in open(link).read().splitlines() if l.strip()]
    command = shlex.split(commands[-1])
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "module")
        mapped = os.path.join(scratch, "module.map")
        args = []
        skip = False
        for a in command:
            if skip:
                args.append(out)
                skip = False
                continue
            if a == "-o":
                skip = True
            if a == "-flto=auto":
                a = "-fno-lto"
            if a.startswith("-Wl,--out-implib"):
                continue
            args.append(a)
        args.append("-Wl,-Map=" + mapped)
        # earlier steps of link.txt (the Windows objects' archive) are done already
        run = subprocess.run(args, cwd=os.path.join(build, "src"), capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(mapped):
            sys.stderr.write(run.stderr)
            return None
        return open(mapped, errors="replace").read()


def report(build, name="qelsfx"):
    windows = os.path.exists(os.path.join(build, "bin", "qelsfx.exe"))
    module = os.path.join(build, "bin", name + (".exe" if windows else ""))
    if not os.path.exists(module):
        return
    objdump = "i686-w64-mingw32-objdump" if windows else "objdump"
    if "aarch64" in build:
        objdump = "aarch64-linux-gnu-objdump"
    size = os.path.getsize(module)
    # the Linux module ships without its section table; its copy keeps it
    listed = os.path.join(build, "src", name + ".with-sections")
    if not windows and os.path.exists(listed):
        size_listed = os.path.getsize(listed)
    else:
        listed, size_listed = module, size
    print(f"## {module}: {size:,} bytes")
    print()
    print("| section | bytes |")
    print("|---|---:|")
    shown = 0
    for section, bytes_ in sections(listed, objdump):
        if section in (".bss", ".tbss"):
            continue
        print(f"| {section} | {bytes_:,} |")
        shown += bytes_
    print(f"| headers and padding | {size - shown:,} |")
    if listed != module:
        print(f"| (left out: the section table and the sections outside the segments) | {size_listed - size:,} |")
    print()
    text = relink_with_map(build, windows, name)
    if text:
        by_folder = map_by_folder(text, object_folders(build))
        total = sum(by_folder.values())
        print("| code and constants by folder" + (" (linked without LTO)" if not windows else "") + " | bytes |")
        print("|---|---:|")
        for folder, bytes_ in sorted(by_folder.items(), key=lambda kv: -kv[1]):
            print(f"| {folder} | {bytes_:,} |")
        print(f"| all | {total:,} |")
        print()


def main():
    for build in sys.argv[1:] or ["build", "build-win32", "build-aarch64"]:
        # the module with the uninstaller, and the one without it
        report(build)
        report(build, "qelsfx-lite")


if __name__ == "__main__":
    main()
