#!/usr/bin/env python3
"""Archives made by qel, read back by the independent reference reader.

    reader_test.py --qel QEL --module MODULE CASE

Each case packs a generated tree (text, random bytes, runs, a file of more
than 1 MiB with matches far back, 16-bit stereo samples, an empty file, a
small one, a read-only one, nested and empty folders) with some options of
`qel a`, extracts it with tests/format/reference_reader.py and requires the
sources back: the same folders and files, bytes, times and read-only bits.
The crafted cases write archives by hand (tests/format/stream_writer.py) to
use what our writer never does, and require qel x to extract them exactly as
the reference reader does. Exit code 77 means the case was skipped (qel
lacks the option it needs).
"""

import argparse
import json
import math
import os
import random
import stat
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import reference_reader as ref  # noqa: E402
import stream_writer as sw  # noqa: E402

READER = os.path.join(HERE, "reference_reader.py")
PASSWORD = b"Sesame 0pen, 16+ bytes long!"
SKIP = 77


# Russian, Japanese, an emoji, and the euro sign, which code page 437 lacks.
NAMES_BEYOND_THE_CODE_PAGE = ("\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438/\u0444\u0430\u0439\u043b.txt",
                              "\u65e5\u672c\u8a9e.txt", "party \U0001f389.txt", "price \u20ac.txt")


def make_tree(root):
    """Writes the tree that every case packs; returns its folder."""
    r = random.Random(20261222)
    tree = os.path.join(root, "tree")
    for folder in ("nested/deeper/deepest", "nested/empty folder", "samples"):
        os.makedirs(os.path.join(tree, folder))
    words = ("the archive holds files of many kinds and every reader must agree "
             "on each bit of every block").split()

    def text(count):
        return " ".join(r.choice(words) + ("\n" if r.random() < 0.1 else "")
                        for _ in range(count)).encode()

    def write(name, data):
        with open(os.path.join(tree, name), "wb") as f:
            f.write(data)

    write("text.txt", text(20000))
    write("random.bin", r.randbytes(65536))
    write("nested/runs.bin", b"a" * 5000 + b"xyz" * 3000 + bytes(10000) + b"ab" * 777
          + bytes(range(256)) * 40)
    # matches from 200 KiB up to 900 KB back, past both length bonuses
    block = r.randbytes(200000)
    filler = text(140000)
    write("big.bin", block + filler[:700000] + block + filler[100000:300000] + block[50000:90000])
    pcm = bytearray()
    for i in range(44100):
        left = int(8000 * math.sin(i * 0.05)) + r.randint(-60, 60)
        right = int(6000 * math.sin(i * 0.031 + 1)) + r.randint(-60, 60)
        pcm += struct.pack("<hh", left, right)
    write("samples/sound.pcm", bytes(pcm))
    # bursts of a tone between stretches of silence: the smallest level
    # switches between audio and LZ blocks within one entry
    speech = bytearray()
    for burst in range(12):
        for i in range(r.randint(6000, 14000)):
            speech += struct.pack("<h", int(5000 * math.sin(i * (0.04 + burst * 0.01))) + r.randint(-40, 40))
        speech += bytes(2 * r.randint(3000, 9000))
    write("samples/speech.pcm", bytes(speech))
    write("empty", b"")
    write("nested/deeper/deepest/five", b"12345")
    write("caf\u00e9.txt", b"a name outside ASCII\n")
    # names beyond what code page 437 and 1252 share: each gets a name block
    os.makedirs(os.path.join(tree, "\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438"))
    for name in NAMES_BEYOND_THE_CODE_PAGE:
        write(name, name.encode() + b"\n")
    write("read-only.txt", b"not to be changed\n")
    ro = os.path.join(tree, "read-only.txt")
    os.chmod(ro, 0o444)
    os.utime(ro, (981173107, 981173107))  # an odd second
    return tree


def snapshot(tree):
    """Maps each path below tree to what must survive a round trip."""
    out = {}
    for folder, dirs, files in os.walk(tree):
        for d in dirs:
            out[os.path.relpath(os.path.join(folder, d), tree)] = "folder"
        for f in files:
            path = os.path.join(folder, f)
            info = os.stat(path)
            with open(path, "rb") as fh:
                data = fh.read()
            out[os.path.relpath(path, tree)] = (
                len(data), ref.crc32(data), int(info.st_mtime) & ~1,
                bool(info.st_mode & stat.S_IWUSR))
    return out


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def read_back(work, archive, extra=()):
    """Runs the reference reader; returns (exit code, stderr, stats)."""
    dest = os.path.join(work, "out")
    stats = os.path.join(work, "stats.json")
    if os.path.exists(stats):
        os.remove(stats)
    got = run([sys.executable, READER, "--strict", "--stats", stats, "--search-span", str(ref.SEARCH_SPAN),
               *extra, archive, dest])
    data = {}
    if os.path.exists(stats):
        with open(stats) as f:
            data = json.load(f)
    return got.returncode, got.stderr, data


class Failed(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failed(what)


# A case of `qel a` options and what the reader must have met on the way.
QEL_CASES = {
    "stored": dict(options=["-m0"], methods={0x30}),
    "m1": dict(options=["-m1"], methods={0x30, 0x31}, coded=True, kinds=("long", "recent")),
    "m3": dict(options=["-m3"], methods={0x30, 0x33}, coded=True),
    "m5": dict(options=["-m5"], methods={0x30, 0x35}, coded=True),
    "solid": dict(options=["-s"], methods={0x30, 0x33}, coded=True, solid=True),
    "solid_m5": dict(options=["-s", "-m5"], methods={0x30, 0x35}, coded=True, solid=True),
    "encrypted": dict(options=["--password-file", "pw"], methods={0x30, 0x33}, encrypted=True),
    "encrypted_stored": dict(options=["-m0", "--password-file", "pw"], methods={0x30},
                             encrypted=True),
    "encrypted_solid": dict(options=["-s", "--password-file", "pw"], methods={0x30, 0x33},
                            encrypted=True, solid=True),
    "comment": dict(options=["-z", "script.txt"], comment=True),
    "sfx": dict(options=["-z", "install.txt", "--sfx", "{module}"], behind_stub=True),
    "volumes": dict(options=["-v", "100k"], needs="-v SIZE", volumes=True),
    "volumes_solid_encrypted": dict(options=["-v", "64k", "-s", "-m5", "--password-file", "pw"],
                                    methods={0x30, 0x35}, needs="-v SIZE", volumes=True,
                                    solid=True, encrypted=True),
    "volumes_stored_sfx": dict(options=["-m0", "-v", "256k", "-z", "install.txt", "--sfx", "{module}"],
                               methods={0x30},
                               needs="-v SIZE", volumes=True, behind_stub=True),
    # the wide form of files of 2 GiB and more, with small blocks of data
    "wide": dict(options=["--wide-entries", "1000", "-m1"], methods={0x30, 0x31}, coded=True,
                 kinds=("long", "recent"), wide=True),
    "wide_solid_encrypted": dict(options=["--wide-entries", "4k", "-s", "--password-file", "pw"],
                                 methods={0x30, 0x33}, solid=True, encrypted=True, wide=True),
    "wide_volumes_stored": dict(options=["--wide-entries", "2k", "-m0", "-v", "100k"], methods={0x30},
                                volumes=True, wide=True),
}


def qel_case(name, qel, module, work):
    case = QEL_CASES[name]
    if "needs" in case and case["needs"] not in run([qel, "a", "--help"]).stdout:
        print("%s: qel a has no %s" % (name, case["needs"]))
        return SKIP
    tree = make_tree(work)
    with open(os.path.join(work, "pw"), "wb") as f:
        f.write(PASSWORD + b"\n")
    script = b"; the install script travels as the comment\n" * 40
    with open(os.path.join(work, "script.txt"), "wb") as f:
        f.write(script)
    # an installer's script is checked against its module: this one passes
    with open(os.path.join(work, "install.txt"), "wb") as f:
        f.write(b"Setup\n{\nInclude *.*\nExtract\n}\n")
    options = [o.format(module=module) for o in case["options"]]
    # the volume after setup.exe is setup.q00 whatever dots the folders hold
    archive = os.path.join(work, "setup.exe" if case.get("behind_stub") else "made.qel")
    made = run([qel, "a", *options, archive, "tree"], cwd=work)
    expect(made.returncode == 0, "qel a failed: " + made.stdout + made.stderr)

    extra = ["--comment", os.path.join(work, "comment.out")]
    if case.get("encrypted"):
        extra += ["--password-file", os.path.join(work, "pw")]
    code, err, stats = read_back(work, archive, extra)
    expect(code == 0, "the reader failed (%d):\n%s" % (code, err))
    want = snapshot(tree)
    got = snapshot(os.path.join(work, "out", "tree"))
    for path in sorted(set(want) | set(got)):
        expect(want.get(path) == got.get(path),
               "%s: source %s, read back %s" % (path, want.get(path), got.get(path)))

    files_with_data = sum(1 for v in want.values() if v != "folder" and v[0] > 0)
    expect(set(stats["methods"]) <= case.get("methods", {0x30, 0x33}),
           "methods %s" % stats["methods"])
    if case.get("coded"):
        expect(stats["audio_headers"] > 0 and stats["max_channels"] == 4,
               "the samples were not coded as 4-channel audio: %s" % stats)
        expect(stats["max_distance"] > 262144, "no match reached far back: %s" % stats)
        for kind in case.get("kinds", ("long", "short", "recent", "repeat_last")):
            expect(stats[kind] > 0, "no match of the kind %s occurred: %s" % (kind, stats))
    expect(bool(stats["solid"]) == bool(case.get("solid")), "solid entries: %s" % stats["solid"])
    expect(stats["encrypted"] == (files_with_data if case.get("encrypted") else 0),
           "encrypted entries: %s" % stats["encrypted"])
    if case.get("comment"):
        with open(os.path.join(work, "comment.out"), "rb") as f:
            expect(f.read() == script, "the comment differs")
    if case.get("volumes"):
        expect(stats["volumes"] > 2 and stats["max_parts"] > 2,
               "no entry crossed two volume boundaries: %s" % stats)
    files = sum(1 for v in want.values() if v != "folder")
    if case.get("wide"):
        # a split entry's parts are wide each; one volume's blocks hold its part whole
        expect(stats["wide"] == files + stats["split_parts"], "wide entries: %s" % stats)
        expect((stats["data_blocks"] > 0) != bool(case.get("volumes")), "blocks of data: %s" % stats)
    else:
        expect(stats["wide"] == 0, "wide entries where none are needed: %s" % stats)
    if case.get("behind_stub"):
        with open(archive, "rb") as f:
            expect(ref.locate(f.read()) > 0, "the installer begins with the archive")
    # (the first one's folder holds it, so it has no entry of its own)
    expect(stats["name_blocks"] >= len(NAMES_BEYOND_THE_CODE_PAGE),
           "names beyond the code page came without their name blocks: %s" % stats["name_blocks"])
    return 0


def names_older_reader(qel, module, work):
    """A name block stands only before a name that code page 437 and 1252
    cannot hold, and a reader that knows no name block passes over it and
    reads the file header's own name: each character those pages lack
    as '_', the rest of the archive as it is."""
    tree = make_tree(work)
    made = run([qel, "a", "-m1", "made.qel", "tree"], cwd=work)
    expect(made.returncode == 0, "qel a failed: " + made.stdout + made.stderr)
    code, err, stats = read_back(work, os.path.join(work, "made.qel"), ["--no-name-blocks"])
    expect(code == 0, "the older reader failed (%d):\n%s" % (code, err))
    expect(stats["name_blocks"] == 0, "the older reader met name blocks")
    want = snapshot(tree)
    got = snapshot(os.path.join(work, "out", "tree"))

    def older(path):
        return "".join(c if c.encode("cp437", "ignore") and c.encode("cp1252", "ignore") else "_" for c in path)
    for path, what in want.items():
        expect(got.get(older(path)) == what, "%s: read back as %s" % (path, sorted(got)))
    expect("caf\u00e9.txt" in got, "a name both pages hold was changed: %s" % sorted(got))
    code, err, stats = read_back(work, os.path.join(work, "made.qel"))
    expect(code == 0 and stats["name_blocks"] == len(NAMES_BEYOND_THE_CODE_PAGE),
           "a name block stood before a name that needs none: %s" % stats["name_blocks"])
    return 0


def without_record(data):
    """The archive as a writer without integrity records makes it: the
    record after the main header taken out."""
    base = ref.locate(data)
    at = base + 7 + ref.u16(data, base + 7 + 5)
    if len(data) >= at + 7 and data[at + 2] == 0x7B:
        data = data[:at] + data[at + ref.u16(data, at + 5):]
    # the main header no longer announces one
    header = bytearray(data[base + 7:base + 20])
    struct.pack_into("<H", header, 3, ref.u16(header, 3) & ~0x0040)
    struct.pack_into("<H", header, 0, ref.crc32(header[2:13]) & 0xFFFF)
    return data[:base + 7] + bytes(header) + data[base + 20:]


def entries_of(data):
    """(start, header size, next block) of each file header of one archive."""
    base = ref.locate(data)
    main = base + 7
    pos = main + ref.u16(data, main + 5)
    out = []
    while pos + 11 <= len(data):
        size = ref.u16(data, pos + 5)
        has_data = ref.u16(data, pos + 3) & 0x8000
        nxt = pos + size + (ref.u32(data, pos + 7) if has_data else 0)
        if data[pos + 2] == 0x74:
            out.append((pos, size, nxt))
        pos = nxt
    return main, out


def compressed_comment(qel, module, work):
    """A compressed comment reads back: the one qel a -z writes, and the packed
    data of a compressed entry moved into a comment block by hand."""
    script = "".join("Message \"step %d of the install\"\nCopy *.* \"%%TARGET%%\\part%d\"\n"
                     % (i, i % 7) for i in range(800)).encode()
    with open(os.path.join(work, "script.txt"), "wb") as f:
        f.write(script)
    with open(os.path.join(work, "five"), "wb") as f:
        f.write(b"12345")
    source = os.path.join(work, "source.qel")
    expect(run([qel, "a", "-m3", source, "script.txt", "five"], cwd=work).returncode == 0, "qel a")
    with open(source, "rb") as f:
        data = f.read()
    main, entries = entries_of(data)
    (first, size, nxt), rest = entries[0], entries[1:]
    expect(data[first + 25] == 0x33, "the script was not compressed")
    packed = data[first + size:nxt]
    comment = bytearray(13)
    comment[2] = 0x75
    struct.pack_into("<HHBBH", comment, 5, 13 + len(packed), len(script), 20, 0x33,
                     ref.crc32(script) & 0xFFFF)
    struct.pack_into("<H", comment, 0, ref.crc32(comment[2:13]) & 0xFFFF)
    header = bytearray(data[main:main + 13])
    # a comment, and no integrity record any more
    struct.pack_into("<HH", header, 3, (ref.u16(header, 3) | 0x0002) & ~0x0040, 13 + 13 + len(packed))
    struct.pack_into("<H", header, 0, ref.crc32(header[2:13]) & 0xFFFF)
    archive = os.path.join(work, "commented.qel")
    with open(archive, "wb") as f:
        f.write(ref.MARKER + header + comment + packed + data[rest[0][0]:])
    listed = run([qel, "l", archive])
    expect(listed.returncode == 0 and "Comment %d bytes, packed %d" % (len(script), len(packed)) in listed.stdout
           and " five" in listed.stdout, "qel does not list the crafted archive:\n" + listed.stdout)
    written = os.path.join(work, "written.qel")
    expect(run([qel, "a", "-m5", "-z", "script.txt", written, "five"], cwd=work).returncode == 0, "qel a -z")
    with open(written, "rb") as f:
        expect(f.read()[7 + 13 + 10] == 0x35, "qel a -m5 -z stored a comment that compresses")
    out = os.path.join(work, "comment.out")
    for packed_archive in (archive, written):
        code, err, stats = read_back(work, packed_archive, ["--comment", out])
        expect(code == 0, "the reader failed:\n" + err)
        with open(out, "rb") as f:
            expect(f.read() == script, "the compressed comment differs")
    with open(os.path.join(work, "out", "five"), "rb") as f:
        expect(f.read() == b"12345", "the entry behind the comment differs")
    return 0


def damage(qel, module, work):
    """The reader's checks catch damage: a changed byte of stored or
    compressed data fails the entry's CRC (or its stream), one of a header
    its check value, and a wrong password every encrypted entry."""
    text = b"".join(b"line %d of a text that compresses\n" % i for i in range(3000))
    with open(os.path.join(work, "text.txt"), "wb") as f:
        f.write(text)
    with open(os.path.join(work, "pw"), "wb") as f:
        f.write(PASSWORD + b"\n")
    archives = {}
    for name, options in (("stored", ["-m0"]), ("packed", ["-m3"]),
                          ("encrypted", ["-m0", "--password-file", "pw"])):
        path = os.path.join(work, name + ".qel")
        expect(run([qel, "a", *options, path, "text.txt"], cwd=work).returncode == 0, "qel a")
        with open(path, "rb") as f:
            archives[name] = f.read()
        code, err, _ = read_back(work, path, ["--password-file", os.path.join(work, "pw")])
        expect(code == 0, "the undamaged %s archive fails:\n%s" % (name, err))

    def flip(data, offset):
        return data[:offset] + bytes([data[offset] ^ 0x10]) + data[offset + 1:]

    def first_entry(data):
        return entries_of(data)[1][0]

    start, size, nxt = first_entry(archives["stored"])
    p_start, p_size, p_nxt = first_entry(archives["packed"])
    rows = [
        ("a byte of stored data, the record kept", flip(archives["stored"], start + size + 1000), [],
         "fail its CRC"),
        ("a byte of stored data", flip(archives["stored"], start + size + 1000), [], "fails its CRC"),
        ("a byte of the name", flip(archives["stored"], start + 33), [], "fails its check value"),
        ("a byte of compressed data", flip(archives["packed"], (p_start + p_size + p_nxt) // 2), [],
         "error:"),
        ("the password", archives["encrypted"], ["-p", "not the password"], "fails its CRC"),
    ]
    for what, data, extra, message in rows:
        path = os.path.join(work, "damaged.qel")
        kept = "record kept" in what
        with open(path, "wb") as f:
            f.write(data if kept else without_record(data))
        code, err, _ = read_back(work, path, extra)
        expect(code == (2 if kept else 1) and message in err, "%s changed: exit %d\n%s" % (what, code, err))
    return 0


def locate(qel, module, work):
    """An archive is found at offset 0 and from 7 to 131,068 (7 + window -
    10) behind other data, past a marker without a main header; not at 1..6
    or beyond."""
    with open(os.path.join(work, "five"), "wb") as f:
        f.write(b"12345")
    plain = os.path.join(work, "plain.qel")
    expect(run([qel, "a", "-m0", plain, "five"], cwd=work).returncode == 0, "qel a")
    with open(plain, "rb") as f:
        archive = f.read()
    false_marker = b"stub" + ref.MARKER + b"\x00\x00\x74" + b"stub" * 10
    last = 7 + ref.SEARCH_SPAN - 10
    rows = [(b"", True), (b"\x01" * 7, True), (false_marker, True),
            (b"\x01" * last, True), (b"\x01" * 3, False), (b"\x01" * 6, False),
            (b"\x01" * (last + 1), False)]
    for prefix, found in rows:
        path = os.path.join(work, "behind.bin")
        with open(path, "wb") as f:
            f.write(prefix + archive)
        code, err, _ = read_back(work, path)
        expect(code == (0 if found else 2), "%d bytes before the archive: exit %d\n%s"
               % (len(prefix), code, err))
        listed = run([qel, "l", path]).returncode
        expect((listed == 0) == found, "qel l disagrees at %d bytes before" % len(prefix))
    return 0


DOS_TIME = (40 << 25) | (1 << 21) | (1 << 16) | (12 << 11)  # 2020-01-01 12:00:00


def with_check(header):
    """The header with its check value filled in."""
    header = bytearray(header)
    struct.pack_into("<H", header, 0, ref.crc32(header[2:]) & 0xFFFF)
    return bytes(header)


def main_block(flags):
    return ref.MARKER + with_check(struct.pack("<HBHHHI", 0, 0x73, flags, 13, 0, 0))


def file_block(name, packed, content=b"", method=0x33, flags=0, host=0, attributes=0x20):
    name = name.encode("cp437")
    header = struct.pack("<HBHHIIBIIBBHI", 0, 0x74, 0x8000 | flags, 32 + len(name), len(packed),
                         len(content), host, ref.crc32(content), DOS_TIME, 20, method,
                         len(name), attributes) + name
    return with_check(header) + packed


def both_read(qel, work, archive, expected):
    """The reference reader and qel x extract archive alike, giving the
    expected {path: bytes or None for a folder}."""
    path = os.path.join(work, "crafted.qel")
    with open(path, "wb") as f:
        f.write(archive)
    code, err, _ = read_back(work, path)
    expect(code == 0, "the reader failed (%d):\n%s" % (code, err))
    by_qel = os.path.join(work, "by-qel")
    got = run([qel, "x", "-o", by_qel, path])
    expect(got.returncode == 0, "qel x failed:\n" + got.stdout + got.stderr)
    mine = snapshot(os.path.join(work, "out"))
    expect(mine == snapshot(by_qel), "the two readers differ: %s and %s" % (mine, snapshot(by_qel)))
    want = {p: "folder" if v is None else len(v) for p, v in expected.items()}
    expect({p: v if v == "folder" else v[0] for p, v in mine.items()} == want,
           "extracted %s, expected %s" % (sorted(mine), sorted(want)))
    for p, v in expected.items():
        if v is not None:
            with open(os.path.join(work, "out", p), "rb") as f:
                expect(f.read() == v, "%s differs" % p)
    return 0


def crafted_trailing_switch(qel, module, work):
    """An entry that ends with a table switch hands its new tables (a delta
    header) to the next entry of a solid stream, which starts without one;
    the first header ends on a zero run cut at the end of the set."""
    w = sw.LzWriter()
    w.header(set(b"helo") | {269})
    w.literals(b"hello")
    w.symbol(269)
    w.header(set(b"WORLD"), delta=True)
    first = w.data()
    w.w = sw.BitWriter()
    w.literals(b"WORLD")
    archive = (main_block(0x0008) + file_block("a.txt", first, b"hello")
               + file_block("b.txt", w.data(), b"WORLD", flags=0x0010))
    return both_read(qel, work, archive, {"a.txt": b"hello", "b.txt": b"WORLD"})


def crafted_reset_state(qel, module, work):
    """From a reset, symbol 256 copies nothing, and distance 0 (what the
    empty ring holds) and distances before the entry's first byte read
    zeros."""
    w = sw.LzWriter()
    w.header({ord("x"), 256, 257, 270}, dist_used={4}, rep_used={0})
    w.symbol(256)
    w.literals(b"x")
    w.recent_match(1, 2, 0)
    w.long_match(3, 5)
    w.symbol(256)
    content = b"x" + b"\0\0" + b"\0\0x" + b"\0\0\0"
    archive = main_block(0) + file_block("zeros.bin", w.data(), content)
    return both_read(qel, work, archive, {"zeros.bin": content})


def crafted_stored_in_solid(qel, module, work):
    """A stored entry in a solid archive passes through the start of the
    window: the next solid entry's match finds its bytes there."""
    w = sw.LzWriter()
    w.header(set(b"0123456789") | {277}, dist_used={6})
    w.literals(b"0123456789")
    first = w.data()
    w.w = sw.BitWriter()
    w.long_match(10, 10)
    archive = (main_block(0x0008) + file_block("1", first, b"0123456789")
               + file_block("2", b"ABCDE", b"ABCDE", method=0x30)
               + file_block("3", w.data(), b"ABCDE56789", flags=0x0010))
    return both_read(qel, work, archive, {"1": b"0123456789", "2": b"ABCDE", "3": b"ABCDE56789"})


def crafted_container(qel, module, work):
    """Blocks of an unknown type are passed over, a host system of 3 takes
    its folder from the flags and ignores the attributes, a slash separates
    like a backslash, and a volume label creates nothing."""
    unknown = with_check(struct.pack("<HBHHI", 0, 0x7A, 0x8000, 11, 20)) + b"u" * 20
    archive = (main_block(0) + unknown
               + file_block("dir", b"", method=0x30, flags=0x00E0, host=3, attributes=0)
               + file_block("dir/sub.txt", b"in a folder", b"in a folder", method=0x30)
               + file_block("LABEL", b"", method=0x30, attributes=0x08)
               + unknown
               + file_block("plain.txt", b"writable", b"writable", method=0x30, host=3,
                            attributes=0x01))
    return both_read(qel, work, archive, {"dir": None, "dir/sub.txt": b"in a folder",
                                          "plain.txt": b"writable"})


def wide_block(name, packed, content, blocks, method=0x30, flags=0):
    """A wide file header (0x7D) whose packed data is cut at the offsets in
    blocks: its own data area up to the first, data blocks after it."""
    name = name.encode("cp437")
    cuts = [0] + list(blocks) + [len(packed)]
    # the packed size takes in the headers of the blocks of data
    span = len(packed) + 11 * (len(cuts) - 2)
    header = struct.pack("<HBHHIIBIIBBHIIQ", 0, 0x7D, 0x8000 | flags, 44 + len(name), cuts[1], len(content) & 0xFFFFFFFF,
                         0, ref.crc32(content), DOS_TIME, 20, method, len(name), 0x20, len(content) >> 32,
                         span) + name
    out = with_check(header) + packed[:cuts[1]]
    for a, b in zip(cuts[1:], cuts[2:]):
        out += with_check(struct.pack("<HBHHI", 0, 0x7D, 0xC000, 11, b - a)) + packed[a:b]
    return out


def crafted_wide(qel, module, work):
    """A wide entry's data is its own block's and that of the blocks of data
    behind it, however it is cut (nothing in the header's own block, one
    byte in a block); a block of data met alone is passed over; a narrow
    entry follows a wide one."""
    data = bytes(range(256)) * 40
    alone = with_check(struct.pack("<HBHHI", 0, 0x7D, 0xC000, 11, 12)) + bytes(12)
    archive = (main_block(0) + alone
               + wide_block("first.bin", data, data, [0, 1, 5000, 5001])
               + wide_block("second.bin", data[:100], data[:100], [])
               + file_block("third.txt", b"narrow", b"narrow", method=0x30)
               + wide_block("fourth.bin", data, data, [4096, 8192]))
    return both_read(qel, work, archive, {"first.bin": data, "second.bin": data[:100],
                                          "third.txt": b"narrow", "fourth.bin": data})


def self_test(qel, module, work):
    got = run([sys.executable, READER, "--self-test"])
    expect(got.returncode == 0, got.stdout + got.stderr)
    return 0


OTHER_CASES = {"compressed_comment": compressed_comment, "locate": locate, "damage": damage,
               "self_test": self_test, "crafted_trailing_switch": crafted_trailing_switch,
               "crafted_reset_state": crafted_reset_state,
               "crafted_stored_in_solid": crafted_stored_in_solid,
               "crafted_container": crafted_container, "names_older_reader": names_older_reader,
               "crafted_wide": crafted_wide}


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--qel", required=True)
    p.add_argument("--module", required=True)
    p.add_argument("--scan-window", type=int, default=ref.SEARCH_SPAN,
                   help="bytes after the first 7 searched for the archive: the tree's locator's")
    p.add_argument("case", choices=sorted(QEL_CASES) + sorted(OTHER_CASES))
    a = p.parse_args(argv)
    ref.SEARCH_SPAN = a.scan_window
    a.qel, a.module = os.path.abspath(a.qel), os.path.abspath(a.module)
    with tempfile.TemporaryDirectory(prefix="qel-format-") as work:
        try:
            if a.case in OTHER_CASES:
                code = OTHER_CASES[a.case](a.qel, a.module, work)
            else:
                code = qel_case(a.case, a.qel, a.module, work)
        except Failed as e:
            print("%s: FAILED: %s" % (a.case, e))
            return 1
    if code == 0:
        print("%s: passed" % a.case)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
