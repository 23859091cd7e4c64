#!/usr/bin/env python3
"""Makes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/).

    make_corpus.py --qel build/bin/qel [--out tests/fuzz/corpus]

Archives come from qel itself (stored, every level, solid, audio, enciphered
with the password "fuzz", with a stored and a compressed comment, behind
an installer's bytes, split into volumes); a few have their integrity
record taken out, as writers without one make them. The decoder's seeds are the packed
data of those archives in the decode target's form; scripts, answers and
the rest are small texts. The corpus is kept small: the fuzzer finds the
rest. Run it again when the format or a target's input form changes.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MARKER = b"Qel!\x1a\x07\x00"
PASSWORD = "fuzz"


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def payload(work):
    """A small tree: text, noise, zeros, an empty file, samples, a folder."""
    rnd = random.Random(7)
    tree = os.path.join(work, "tree")
    os.makedirs(os.path.join(tree, "docs", "deep"))
    text = "".join("line %d of the notes, repeating now and then\n" % (i % 13) for i in range(60))
    write(tree, "notes.txt", text)
    write(os.path.join(tree, "docs"), "read me.txt", "Read me first.\r\n" * 4)
    write(os.path.join(tree, "docs", "deep"), "noise.bin", bytes(rnd.randrange(256) for _ in range(700)))
    write(tree, "zeros.bin", bytes(1500))
    write(tree, "empty", b"")
    samples = bytearray()
    for i in range(1500):
        for channel in (0, 1):
            v = int(8000 * math.sin(i * (0.05 if channel else 0.03))) + rnd.randrange(-20, 20)
            samples += struct.pack("<h", v)
    write(os.path.join(work, "sound"), "tone.raw", bytes(samples))
    # a fixed time, so that the archives come out the same at every run
    for folder, dirs, files in os.walk(work):
        for name in dirs + files:
            os.utime(os.path.join(folder, name), (1704110400, 1704110400))
    write(work, "password", PASSWORD + "\n")
    write(work, "script.txt", open(os.path.join(ROOT, "examples", "install.txt"), "rb").read())
    return tree


def qel_a(qel, work, options, name, paths, cwd=None):
    out = os.path.join(work, name)
    for stale in os.listdir(work):
        if stale.startswith(name + ".q") or stale == name:
            os.remove(os.path.join(work, stale))
    subprocess.run([qel, "a", *options, out, *paths], cwd=cwd or work, check=True, stdout=subprocess.DEVNULL)
    return out


def read(path):
    with open(path, "rb") as f:
        return f.read()


def blocks(archive):
    """(start, type, flags, header size, packed size, fields) of every block after the main header."""
    at = archive.index(MARKER)
    main_size = struct.unpack_from("<H", archive, at + 12)[0]
    p = at + 7 + main_size
    out = []
    while p + 7 <= len(archive):
        kind = archive[p + 2]
        flags, size = struct.unpack_from("<HH", archive, p + 3)
        packed = struct.unpack_from("<I", archive, p + 7)[0] if flags & 0x8000 else 0
        out.append((p, kind, flags, size, packed))
        if size < 7:
            break
        p += size + packed
    return at, main_size, out


def without_record(archive):
    """The archive without the integrity record qel writes after its main
    header, as writers without one make it."""
    at, main_size, found = blocks(archive)
    if not found or found[0][1] != 0x7B:
        return archive
    start, _, _, size, _ = found[0]
    return archive[:start] + archive[start + size:]


def decode_seeds(archive, out, prefix):
    """The packed data of each file entry in the decode target's form, and of
    the first two entries of a solid stream together."""
    _, _, found = blocks(archive)
    files = []
    for start, kind, flags, size, packed in found:
        if kind != 0x74 or packed == 0:
            continue
        unpacked = struct.unpack_from("<I", archive, start + 11)[0]
        method = archive[start + 25]
        data = archive[start + size:start + size + packed]
        files.append((flags, unpacked, method, data))
    for i, (flags, unpacked, method, data) in enumerate(files[:3]):
        mode = (1 if flags & 4 else 0) | (4 if method == 0x30 else 0)
        write(out, "%s-%d" % (prefix, i), bytes([mode]) + struct.pack("<I", unpacked)[:3] + data)
    solid = [f for f in files if f[0] & 0x10]
    if files and solid:
        first, second = files[0], solid[0]
        mode = 2 | (1 if first[0] & 4 else 0)
        write(out, prefix + "-solid", bytes([mode]) + struct.pack("<I", first[1])[:3] +
              struct.pack("<I", second[1])[:3] + struct.pack("<H", len(first[3])) + first[3] + second[3])


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--qel", required=True)
    p.add_argument("--out", default=os.path.join(HERE, "corpus"))
    a = p.parse_args(argv)
    qel = os.path.abspath(a.qel)
    out = os.path.abspath(a.out)
    shutil.rmtree(out, ignore_errors=True)
    with tempfile.TemporaryDirectory(prefix="qel-corpus-") as work:
        tree = payload(work)
        pw = ["--password-file", "../password"]
        kinds = {
            "stored": (["-m0"], ["tree"]),
            "m1": (["-m1"], ["tree"]),
            "m3": (["-m3", "-z", "script.txt"], ["tree"]),
            "m5-solid": (["-m5", "-s"], ["tree"]),
            "audio": (["-m5"], ["sound"]),
            "enciphered": (["-m3", *pw], ["tree"]),
            "enciphered-stored": (["-m0", *pw], ["tree"]),
            "enciphered-solid": (["-m5", "-s", *pw], ["tree", "sound"]),
            # the wide form of files of 2 GiB and more, its data in small blocks
            "wide": (["-m3", "--wide-entries", "300"], ["tree"]),
            "wide-enciphered-solid": (["-m5", "-s", "--wide-entries", "500", *pw], ["tree", "sound"]),
        }
        archives = {}
        for name, (options, paths) in kinds.items():
            if "--password-file" in options:
                options = [o if o != "../password" else os.path.join(work, "password") for o in options]
            archives[name] = read(qel_a(qel, work, options, name + ".qel", paths))
        ex = os.path.join(out, "extract")
        for name, data in archives.items():
            write(ex, name + ".qel", data)
        write(ex, "no-record.qel", without_record(archives["m1"]))
        # names beyond the code page: name blocks before their file headers
        names = os.path.join(work, "names")
        write(os.path.join(names, "\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438"), "\u0444\u0430\u0439\u043b.txt", "one\n")
        write(names, "\u65e5\u672c\u8a9e \U0001f389.txt", "two\n")
        for folder, dirs, files in os.walk(names):
            for name in dirs + files:
                os.utime(os.path.join(folder, name), (1704110400, 1704110400))
        write(ex, "names.qel", read(qel_a(qel, work, ["-m1"], "names.qel", ["names"])))
        # and wide entries with them, the name block before the wide header
        write(ex, "names-wide.qel", read(qel_a(qel, work, ["-m1", "--wide-entries", "2"], "names-wide.qel", ["names"])))
        write(ex, "behind-stub", b"MZ" + b"\x90" * 300 + MARKER + b"\0\0\x74" + archives["stored"])
        # a stored comment: a short script is not worth compressing
        write(work, "short.txt", "Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\n")
        write(ex, "comment-stored.qel", read(qel_a(qel, work, ["-m0", "-z", "short.txt"], "c.qel", ["tree/notes.txt"])))

        vol = os.path.join(out, "volumes")
        for name, options in {"plain": ["-m3"], "solid": ["-m5", "-s"],
                              "enciphered": ["-m1", "--password-file", os.path.join(work, "password")],
                              "wide": ["-m1", "--wide-entries", "200"]}.items():
            first = qel_a(qel, work, options + ["-v", "400"], "setup.exe", ["tree"])
            parts = [read(first)]
            n = 0
            while os.path.exists(os.path.join(work, "setup.q%02d" % n)):
                parts.append(read(os.path.join(work, "setup.q%02d" % n)))
                n += 1
            assert len(parts) >= 3, "%s: %d volumes" % (name, len(parts))
            write(vol, name, b"".join(parts))
            if name == "plain":
                write(vol, "plain-no-records", b"".join(without_record(v) for v in parts))

        dec = os.path.join(out, "decode")
        for name in ("m1", "m3", "m5-solid", "audio", "enciphered", "enciphered-stored", "enciphered-solid"):
            decode_seeds(archives[name], dec, name)

        sc = os.path.join(out, "script")
        write(sc, "install.txt", open(os.path.join(ROOT, "examples", "install.txt"), "rb").read())
        write(sc, "m3-comment.qel", archives["m3"])
        write(sc, "commands", "\n".join([
            "; every command once", "Setup", "{", "Count = 3", "If Count > 2", "{", "SetText $100, \"big\"", "}",
            "Else", "{", "Abort", "}", "IfExists \"%%D\\readme.txt\"", "{", "RemoveFile %%D\\old.txt", "}",
            "SetDestination %%P\\Demo", "SetDestination $101", "BrowseDestination \"Where?\"",
            "SetPassword secret", "SetArchivePath %%A", "Include *.*", "Exclude *.bak", "Include",
            "Extract $108", "Run \"%%T\\tool.exe\" -x", "RunWait notepad \"%%D\\readme.txt\"",
            "NewGroup \"Qel Demo\"", "GroupCommand Read", "AddGroupItem \"%%D\\readme.txt\" \"Read me\" icon.ico",
            "SetRegistryValue .qel \"Qel.Document\"", "SetBackground 20 40 60", "SetFont $100 Arial 12 BI",
            "FadeText $100 255 0 0 8", "Enable $1", "Disable $2", "OpenDialog Welcome", "CloseDialog", "}",
            "Welcome:", "{", "SetText $100", "{", "\"Hello %%\"you%%\".", "}",
            "IfLanguage de, pt-BR", "{", "SetText $101, \"%%L\"", "}", "}",
            "Welcome:$1", "{", "OpenDialog Welcome", "CloseDialog", "}",
            "Messages:de", "{", "DamagedInstaller \"Kaputt: %%A\"", "}", ""]))

        ma = os.path.join(out, "masks")
        for i, case in enumerate([
                "a.txt\n*.txt\n-*.bak", "a.b.txt\n*.txt", "README\n*.\n*.*", "abc\nab?\na?c",
                "DOCS\\B.TXT\ndocs\\*.*\n-temp\\*.*", "other\\docs\\c.txt\ndocs\\*.*", "x.bak\n*.*\n-*.bak",
                "D:name.txt\nD:*.txt", "docs\\readme.txt\ndocs/*.*\ndocs\\readme.txt", "a\\b\\c.d.e\n*.d.*\n?\\*"]):
            write(ma, "case-%d" % i, case)

        rg = os.path.join(out, "registry")
        store = ("# Registry of the qel installer: [key] lines, name=text values below them.\n"
                 "[HKEY_CLASSES_ROOT\\.qel]\n=Qel.Document\nContent Type=application/x-qel\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
                 "ProgramFilesDir=C:\\Program Files\n[HKEY_CLASSES_ROOT\\Qel.Document\\shell]\n"
                 "=open%0Awith a line%25\n")
        write(rg, "replace", "HKEY_CLASSES_ROOT\\.qel\n\nQel.Other\nHKEY_CLASSES_ROOT\\Qel.Document\\shell\n" + store)
        write(rg, "new-key", "HKEY_CLASSES_ROOT\\.new\nname=with[#]\ntext %\nhkey_classes_root\\.QEL\n" + store)
        write(rg, "empty-store", "HKEY_CLASSES_ROOT\\x\n\nvalue\n\n")

        an = os.path.join(out, "answers")
        write(an, "demo", open(os.path.join(ROOT, "examples", "answers.txt"), "rb").read())
        write(an, "every-verb", "# every verb\ndialog Destination\ntype 101 /tmp/somewhere\nexpect 101 /tmp/somewhere\n"
              "tab\ncheck 102 1\nwait 300\npress 103\nfolder /tmp\nenter\nmessage cancel\n"
              "dialog Password\ntype 200 secret\nescape\nmessage ok\ndialog Welcome\nclose\n")

        mo = os.path.join(out, "module_answers")
        write(mo, "demo", open(os.path.join(ROOT, "examples", "answers.txt"), "rb").read())
        write(mo, "every-verb", "dialog Destination\ntype 101 /tmp/somewhere\nexpect 101 /tmp/somewhere\ntab\n"
              "check 102 1\nwait 300\nmessage ok\npress 103\nfolder /tmp\nenter\ndialog Licence\nescape\n"
              "dialog Welcome\nclose\n")
        write(mo, "silent", "# silent\ndialog Welcome\npress 1\ndialog Destination\n")

        sw = os.path.join(out, "switches")
        for i, line in enumerate(["/S /LOG=\"C:\\install log.txt\" /D=C:\\Program Files\\Demo",
                                  "--silent --target \"/opt/qel demo\" --answers=answers.txt --check",
                                  "/list /? -h --log", "\"/D=/tmp/with blanks\"", "/ANSWERS= /X"]):
            write(sw, "line-%d" % i, line)

        rc = os.path.join(out, "record")
        body = ("qel install record 1\n"
                "product\tQel Demo\tQelDemo\t1.0\tQel\tHKEY_CURRENT_USER\n"
                "uninstaller\t\\opt\\Qel Demo\\uninstall\n"
                "folder\t\\opt\\Qel Demo\n"
                "file\t\\opt\\Qel Demo\\readme.txt\t26\tF659FBBD\t0\n"
                "file\t\\opt\\Qel Demo\\tab%09name\t0\t00000000\t1\n"
                "group\tQel Demo\t1\n"
                "item\tQel Demo\tRead me\n"
                "value\t.qel\tQelDemo.Document\t.qel\t1\told%25text\n"
                "folder\t\\opt\\Qel Demo\n")
        write(rc, "every-kind", body + "end\t%08X\n" % zlib.crc32(body.encode("latin-1")))
        write(rc, "unsealed", body)

        pm = os.path.join(out, "progman")
        write(pm, "group", "[CreateGroup(Qel Demo)][AddItem(\"/usr/bin/env\" -i \"a b\",Read me,/tmp/icon.png)]"
              "[ReplaceItem(Read me)][AddItem(notepad.exe readme.txt)]")
        write(pm, "quoted", "[CreateGroup(\"Tools, and more\")] [AddItem(\"\\\"C:\\\\Program Files\\\\x.exe\\\" -p %1\","
              "\"Name with \\\"quotes\\\"\")]")
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(out) for f in fs)
    print("make_corpus: %d bytes in %s" % (total, out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
