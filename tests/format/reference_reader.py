#!/usr/bin/env python3
"""An independent reader of QEL archives, written from docs/FORMAT.md alone.

It locates an archive (also behind an installer), walks its headers with
their check values, follows volumes, deciphers, decodes stored and compressed
entries (LZ and audio blocks, solid streams) and the comment, extracts into a
folder and checks every CRC. It shares no code with the C++ reader, so when
both agree with the sources the format document is a complete contract.

    reference_reader.py [-p PASSWORD | --password-file FILE] [--strict]
                        [--comment FILE] [--stats FILE] [--no-name-blocks] ARCHIVE DEST
    reference_reader.py --self-test

With --no-name-blocks it reads as a reader that knows no name block (1.14)
does: it passes over them and takes each file header's own name.

It is stricter than our module where the format leaves a result undefined:
it refuses a code whose lengths are over-subscribed and reports a damaged
name or method as an error.

Exit codes: 0 every entry extracted and checked; 1 a CRC error, a damaged
stream or (with --strict) a warning; 2 no archive found or bad usage.
"""

import argparse
import json
import os
import sys
import time

# ---------------------------------------------------------------------------
# CRC-32 (FORMAT.md 1.9) and the cipher's table T (3.1)


def _crc_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
        table.append(c)
    return table


CRC_TABLE = _crc_table()


def crc_update(crc, data):
    """Returns the running value after data, starting from crc."""
    t = CRC_TABLE
    for b in data:
        crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc


def crc32(data):
    return crc_update(0xFFFFFFFF, data) ^ 0xFFFFFFFF


# ---------------------------------------------------------------------------
# The block cipher (section 3)

INITIAL_KEY = (0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344)


def _initial_sbox():
    s = list(range(256))
    for i in range(255, 0, -1):
        j = CRC_TABLE[i] % (i + 1)
        s[i], s[j] = s[j], s[i]
    return s


INITIAL_SBOX = _initial_sbox()
M32 = 0xFFFFFFFF


def _rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & M32


class Cipher:
    """The key words and substitution table of one encrypted entry."""

    def __init__(self, password):
        self.key = list(INITIAL_KEY)
        self.sbox = list(INITIAL_SBOX)
        p = bytearray(256)
        p[:len(password)] = password
        n = len(password)
        sbox = self.sbox
        for j in range(256):
            for i in range(0, n, 2):
                n1 = CRC_TABLE[(p[i] - j) & 0xFF] & 0xFF
                n2 = CRC_TABLE[(p[i + 1] + j) & 0xFF] & 0xFF
                k = 1
                while n1 != n2:
                    m = (n1 + i + k) & 0xFF
                    sbox[n1], sbox[m] = sbox[m], sbox[n1]
                    n1 = (n1 + 1) & 0xFF
                    k += 1
        for i in range(0, n, 16):
            self.encipher_block(bytes(p[i:i + 16]))

    def _sub(self, x):
        s = self.sbox
        return (s[x & 0xFF] | s[(x >> 8) & 0xFF] << 8 | s[(x >> 16) & 0xFF] << 16
                | s[x >> 24] << 24)

    def _rounds(self, w, order):
        k = self.key
        x0, x1, x2, x3 = (w[i] ^ k[i] for i in range(4))
        for r in order:
            kr = k[r & 3]
            t = self._sub(((_rotl(x3, 11) + x2) & M32) ^ kr) ^ x0
            u = self._sub(((_rotl(x2, 17) ^ x3) + kr) & M32) ^ x1
            x0, x1, x2, x3 = x2, x3, t, u
        return bytes(_pack_words((x2 ^ k[0], x3 ^ k[1], x0 ^ k[2], x1 ^ k[3])))

    def _update_key(self, c):
        k = self.key
        for j in range(0, 16, 4):
            for i in range(4):
                k[i] ^= CRC_TABLE[c[j + i]]

    def encipher_block(self, block):
        out = self._rounds(_unpack_words(block), range(32))
        self._update_key(out)
        return out

    def decipher_block(self, block):
        out = self._rounds(_unpack_words(block), range(31, -1, -1))
        self._update_key(block)
        return out

    def decipher(self, data):
        if len(data) % 16:
            raise Damaged("encrypted data is not a whole number of 16-byte blocks")
        out = bytearray()
        for i in range(0, len(data), 16):
            out += self.decipher_block(data[i:i + 16])
        return bytes(out)


def _unpack_words(b):
    return [int.from_bytes(b[i:i + 4], "little") for i in range(0, 16, 4)]


def _pack_words(words):
    out = bytearray()
    for w in words:
        out += w.to_bytes(4, "little")
    return out


# ---------------------------------------------------------------------------
# The compressed stream (section 2)


class Damaged(Exception):
    pass


BUFFER_SIZE = 8192
REFILL_KEEP = 32

LENGTH_BASE = [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20,
               24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224]
LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5]
DISTANCE_BASE = [0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192,
                 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288,
                 16384, 24576, 32768, 49152, 65536, 98304, 131072, 196608,
                 262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896,
                 786432, 851968, 917504, 983040]
DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9,
                  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15] + [16] * 14
SHORT_BASE = [0, 1, 2, 4, 8, 16, 32, 64]
SHORT_EXTRA = [0, 0, 1, 2, 3, 4, 5, 6]

MAIN_SIZE, DISTANCE_SIZE, REPEAT_SIZE = 298, 48, 28
LZ_SET = MAIN_SIZE + DISTANCE_SIZE + REPEAT_SIZE
AUDIO_SIZE = 257
PREV_SIZE = 4 * AUDIO_SIZE
WINDOW_SIZE = 1 << 20
WINDOW_MASK = WINDOW_SIZE - 1


def build_code(lengths):
    """A decoding table for the canonical code of these lengths, indexed by
    the 16-bit peek shifted right by one (its lowest bit is ignored); each
    entry is symbol << 4 | code length. Follows the decoding rule of 2.3,
    including what it gives for bit patterns that are no code."""
    size = len(lengths)
    n = [0] * 16
    for length in lengths:
        if length:
            n[length] += 1
    if sum(n[length] << (15 - length) for length in range(1, 16)) > 1 << 15:
        raise Damaged("a code's lengths are over-subscribed")
    limit = [0] * 16
    first = [0] * 16
    code = 0
    for length in range(1, 16):
        code = (code + n[length]) * 2
        limit[length] = min(code << (15 - length), 0xFFFF)
        first[length] = first[length - 1] + (n[length - 1] if length > 1 else 0)
    ordered = [s for length in range(1, 16) for s in range(size) if lengths[s] == length]
    ordered += [0] * (size - len(ordered))
    table = [0] * (1 << 15)
    for length in range(1, 16):
        lo = (limit[length - 1] + 1) & ~1  # masked peeks are even
        hi = limit[length] if length < 15 else 0x10000
        if hi <= lo:
            continue
        step = 1 << (16 - length)
        k = 0
        bits = lo
        while bits < hi:
            index = first[length] + k
            if index >= size:
                index = 0
            end = min(bits + step, hi)
            a, b = bits >> 1, (end + 1) >> 1
            table[a:b] = [ordered[index] << 4 | length] * (b - a)
            bits += step
            k += 1
    return table


class Channel:
    """The predictor record of one audio channel (2.11)."""
    __slots__ = ("w", "d1", "d2", "d3", "d4", "prev_delta", "sums", "n", "last")

    def __init__(self):
        self.w = [0] * 5
        self.d1 = self.d2 = self.d3 = self.d4 = 0
        self.prev_delta = 0
        self.sums = [0] * 11
        self.n = 0
        self.last = 0


def _signed8(x):
    x &= 0xFF
    return x - 256 if x & 0x80 else x


class Audio:
    """The audio state: one predictor per channel and the shared cross value."""

    def __init__(self):
        self.channels = [Channel() for _ in range(4)]
        self.cross = 0

    def decode(self, ch, c):
        """Returns the byte for code c in channel record ch."""
        r = self.channels[ch]
        r.n += 1
        r.d4 = r.d3
        r.d3 = r.d2
        r.d2 = r.prev_delta - r.d1
        r.d1 = r.prev_delta
        cross = self.cross
        w = r.w
        total = 8 * r.last + w[0] * r.d1 + w[1] * r.d2 + w[2] * r.d3 + w[3] * r.d4 + w[4] * cross
        value = ((total >> 3) & 0xFF) - c
        d = _signed8(c) * 8
        s = r.sums
        s[0] += abs(d)
        s[1] += abs(d - r.d1)
        s[2] += abs(d + r.d1)
        s[3] += abs(d - r.d2)
        s[4] += abs(d + r.d2)
        s[5] += abs(d - r.d3)
        s[6] += abs(d + r.d3)
        s[7] += abs(d - r.d4)
        s[8] += abs(d + r.d4)
        s[9] += abs(d - cross)
        s[10] += abs(d + cross)
        r.prev_delta = self.cross = _signed8((value & 0xFF) - (r.last & 0xFF))
        r.last = value
        if r.n % 32 == 0:
            best = min(range(11), key=lambda i: (s[i], i))
            r.sums = [0] * 11
            if best:
                weight = (best - 1) // 2
                if best & 1:
                    if w[weight] >= -16:
                        w[weight] -= 1
                elif w[weight] < 16:
                    w[weight] += 1
        return value & 0xFF


class Decoder:
    """The decoder state that a solid stream carries from entry to entry."""

    def __init__(self, stats):
        self.window = bytearray(WINDOW_SIZE)
        self.buf = bytearray(BUFFER_SIZE + 4)  # a peek reads up to 2 bytes on
        self.stats = stats
        self.reset()

    def reset(self):
        self.window[:] = bytes(WINDOW_SIZE)
        self.wpos = 0
        self.prev = [0] * PREV_SIZE
        self.ring = [0] * 4
        self.count = 0
        self.last_length = 0
        self.last_distance = 0
        self.audio = Audio()
        self.audio_mode = False
        self.nchannels = 1
        self.channel = 0
        self.main = self.dist = self.rep = None
        self.audio_codes = [None] * 4

    # -- the reader's buffer (2.2)

    def _start(self, packed):
        self.src = packed
        self.src_pos = 0
        chunk = packed[:BUFFER_SIZE]
        self.src_pos = len(chunk)
        self.buf[:len(chunk)] = chunk
        self.end = len(chunk)
        self.pos = 0
        self.bit = 0
        self.empty_refills = 0

    def _refill(self):
        buf = self.buf
        buf[0:REFILL_KEEP] = buf[BUFFER_SIZE - REFILL_KEEP:BUFFER_SIZE]
        self.pos -= BUFFER_SIZE - REFILL_KEEP
        chunk = self.src[self.src_pos:self.src_pos + BUFFER_SIZE - REFILL_KEEP]
        self.src_pos += len(chunk)
        buf[REFILL_KEEP:REFILL_KEEP + len(chunk)] = chunk
        if chunk:
            self.end = len(chunk) + REFILL_KEEP
        else:
            self.end = self.pos
            self.empty_refills += 1
            if self.empty_refills >= 2:
                raise Damaged("the packed data ended before the entry did")

    def _peek(self):
        b = self.buf
        p = self.pos
        return ((b[p] << 16 | b[p + 1] << 8 | b[p + 2]) >> (8 - self.bit)) & 0xFFFF

    def _bits(self, n):
        if n == 0:
            return 0
        v = self._peek() >> (16 - n)
        bit = self.bit + n
        self.pos += bit >> 3
        self.bit = bit & 7
        return v

    def _symbol(self, table):
        v = table[self._peek() >> 1]
        bit = self.bit + (v & 15)
        self.pos += bit >> 3
        self.bit = bit & 7
        return v >> 4

    # -- table headers (2.4)

    def _table_header(self):
        if self.pos > BUFFER_SIZE - 25:
            self._refill()
        audio = self._bits(1)
        delta = self._bits(1)
        channels = self._bits(2) + 1 if audio else 0
        if not delta:
            self.prev = [0] * PREV_SIZE
        pre = build_code([self._bits(4) for _ in range(19)])
        size = AUDIO_SIZE * channels if audio else LZ_SET
        prev = self.prev
        lengths = [0] * size
        i = 0
        while i < size:
            if self.pos > BUFFER_SIZE - 5:
                self._refill()
            s = self._symbol(pre)
            if s < 16:
                lengths[i] = (prev[i] + s) & 15
                i += 1
                continue
            if s == 16:
                run = 3 + self._bits(2)
                value = lengths[i - 1] if i > 0 else 0
            elif s == 17:
                run = 3 + self._bits(3)
                value = 0
            else:
                run = 11 + self._bits(7)
                value = 0
            run = min(run, size - i)
            lengths[i:i + run] = [value] * run
            i += run
        self.prev = lengths + [0] * (PREV_SIZE - size)
        if audio:
            for c in range(channels):
                self.audio_codes[c] = build_code(lengths[AUDIO_SIZE * c:AUDIO_SIZE * (c + 1)])
            self.nchannels = channels
            if self.channel >= channels:
                self.channel = 0
            self.audio_mode = True
            self.stats["audio_headers"] += 1
            self.stats["max_channels"] = max(self.stats["max_channels"], channels)
        else:
            self.main = build_code(lengths[:MAIN_SIZE])
            self.dist = build_code(lengths[MAIN_SIZE:MAIN_SIZE + DISTANCE_SIZE])
            self.rep = build_code(lengths[MAIN_SIZE + DISTANCE_SIZE:])
            self.audio_mode = False
            self.stats["lz_headers"] += 1
        self.stats["delta_headers"] += delta

    # -- an entry (2.9)

    def _copy(self, length, distance, out):
        win = self.window
        p = self.wpos
        src = (p - distance) & WINDOW_MASK
        if distance >= length and src + length <= WINDOW_SIZE and p + length <= WINDOW_SIZE:
            chunk = win[src:src + length]
            win[p:p + length] = chunk
            out += chunk
        else:
            for _ in range(length):
                b = win[src]
                win[p] = b
                out.append(b)
                src = (src + 1) & WINDOW_MASK
                p = (p + 1) & WINDOW_MASK
        self.wpos = (self.wpos + length) & WINDOW_MASK
        self.last_length = length
        self.last_distance = distance
        self.ring[self.count & 3] = distance
        self.count += 1
        st = self.stats
        if distance > st["max_distance"]:
            st["max_distance"] = distance

    def decode(self, packed, size, solid):
        """Returns the bytes of one compressed entry of size bytes."""
        if not solid:
            self.reset()
        self._start(packed)
        if not solid:
            self._table_header()
        out = bytearray()
        left = size - 1
        win = self.window
        st = self.stats
        while left >= 0:
            if self.pos > BUFFER_SIZE - 30:
                self._refill()
            if self.audio_mode:
                ch = self.channel
                s = self._symbol(self.audio_codes[ch])
                if s == 256:
                    self._table_header()
                    continue
                b = self.audio.decode(ch, s)
                win[self.wpos] = b
                self.wpos = (self.wpos + 1) & WINDOW_MASK
                out.append(b)
                self.channel = ch + 1 if ch + 1 < self.nchannels else 0
                st["audio_bytes"] += 1
                left -= 1
                continue
            s = self._symbol(self.main)
            if s < 256:
                win[self.wpos] = s
                self.wpos = (self.wpos + 1) & WINDOW_MASK
                out.append(s)
                left -= 1
                continue
            if s == 269:
                self._table_header()
                continue
            if s == 256:
                length, distance = self.last_length, self.last_distance
                st["repeat_last"] += 1
            elif s < 261:
                distance = self.ring[(self.count - (s - 256)) & 3]
                r = self._symbol(self.rep)
                length = LENGTH_BASE[r] + 2 + self._bits(LENGTH_EXTRA[r])
                length += (distance >= 262144) + (distance >= 8192) + (distance >= 257)
                st["recent"] += 1
            elif s < 269:
                j = s - 261
                distance = SHORT_BASE[j] + 1 + self._bits(SHORT_EXTRA[j])
                length = 2
                st["short"] += 1
            else:
                slot = s - 270
                length = LENGTH_BASE[slot] + 3 + self._bits(LENGTH_EXTRA[slot])
                d = self._symbol(self.dist)
                distance = DISTANCE_BASE[d] + 1 + self._bits(DISTANCE_EXTRA[d])
                length += (distance >= 262144) + (distance >= 8192)
                st["long"] += 1
            self._copy(length, distance, out)
            left -= length
        # the trailing table switch (2.10)
        if self.pos + 5 <= self.end:
            if self.audio_mode:
                if self._symbol(self.audio_codes[self.channel]) == 256:
                    self._table_header()
                    st["trailing_switches"] += 1
            elif self._symbol(self.main) == 269:
                self._table_header()
                st["trailing_switches"] += 1
        return bytes(out)


# ---------------------------------------------------------------------------
# The container (section 1) and volumes (section 4)

MARKER = b"Qel!\x1a\x07\x00"
STORED_CHUNK = 32512
SEARCH_SPAN = 131071


def locate(data):
    """Returns the file offset of the archive's marker, or None (1.12)."""
    if data[:7] == MARKER:
        return 0
    region = data[7:7 + SEARCH_SPAN]
    i = region.find(MARKER)
    while i >= 0:
        if i + 9 < len(region) and region[i + 9] == 0x73:
            return 7 + i
        i = region.find(MARKER, i + 1)
    return None


def u16(b, o):
    return b[o] | b[o + 1] << 8


def u32(b, o):
    return int.from_bytes(b[o:o + 4], "little")


def u64(b, o):
    return int.from_bytes(b[o:o + 8], "little")


DIGITS = "0123456789"


def next_volume_name(path):
    """The name of the volume after path (section 4), or None."""
    dot = path.rfind(".")
    if dot < 0:
        path += ".qel"
        dot = len(path) - 4
    ext = list(path[dot + 1:])
    if "".join(ext).lower() == "exe":
        ext = list("qel")
    if not ext:
        return None
    if len(ext) >= 3 and ext[1] in DIGITS and ext[2] in DIGITS:
        i = 2
        while True:
            if i >= 1 and ext[i] == "9":
                ext[i] = "0"
                i -= 1
                continue
            if i == 0 and ext[0] == "9":
                ext[0] = "A"
            else:
                ext[i] = chr(ord(ext[i]) + 1)
            break
    else:
        ext = [ext[0], "0", "0"]
    return path[:dot + 1] + "".join(ext)


def dos_time(value):
    """Seconds since the epoch for a DOS date and time in local time (1.10)."""
    date, t = value >> 16, value & 0xFFFF
    fields = ((date >> 9) + 1980, (date >> 5) & 15, date & 31,
              t >> 11, (t >> 5) & 63, (t & 31) * 2, 0, 0, -1)
    try:
        return time.mktime(fields)
    except (OverflowError, ValueError):
        return None


class Reader:
    def __init__(self, args):
        self.args = args
        self.warnings = 0
        self.errors = 0
        self.stats = {k: 0 for k in (
            "entries", "folders", "stored", "compressed", "solid", "encrypted",
            "split_parts", "max_parts", "volumes", "lz_headers", "audio_headers", "delta_headers",
            "max_channels", "audio_bytes", "long", "short", "recent", "repeat_last",
            "max_distance", "trailing_switches", "comment_method", "name_blocks", "wide", "data_blocks")}
        self.stats["comment_method"] = None
        self.methods = set()
        self.decoder = Decoder(self.stats)

    def warn(self, text):
        self.warnings += 1
        print("warning: " + text, file=sys.stderr)

    def error(self, text):
        self.errors += 1
        print("error: " + text, file=sys.stderr)

    def check_header(self, data, start, size, what):
        stored = u16(data, start)
        if crc32(data[start + 2:start + size]) & 0xFFFF != stored:
            self.warn("%s at %d fails its check value" % (what, start))

    # -- one volume

    def open_volume(self, path):
        """Loads a volume; returns the position of its first file header."""
        with open(path, "rb") as f:
            self.data = f.read()
        self.path = path
        self.stats["volumes"] += 1
        base = locate(self.data)
        if base is None:
            raise Damaged("%s holds no archive" % path)
        d = self.data
        main = base + 7
        if len(d) < main + 13 or d[main + 2] != 0x73:
            raise Damaged("%s: no main header behind the marker" % path)
        self.check_header(d, main, 13, "the main header")
        self.main_flags = u16(d, main + 3)
        size = u16(d, main + 5)
        self.main_end = main + size
        if self.main_flags & 0x0002 and self.stats["volumes"] == 1:
            self.read_comment(main + 13)
        self.check_record(base, main + size)
        return main + size

    def check_record(self, base, at):
        """The integrity record, when the block after the main header is one
        (type 0x7B): its header check, the volume's length from the marker and
        the CRC-32 of every byte after the record, to the volume's end, and in
        its long form (23 bytes or more) of every byte from the marker to the
        record. Its absence is damage when main-header flag 0x0040 announces
        it. (The CRC-32 of an installer module's script resource, record flag
        0x0001, needs the module's resources, which this reader does not
        read.)"""
        d = self.data
        if len(d) < at + 7 or d[at + 2] != 0x7B:
            if self.main_flags & 0x0040:
                raise Damaged("%s: the integrity record the main header announces is missing" % self.path)
            return
        size = u16(d, at + 5)
        if size < 15 or len(d) < at + size:
            raise Damaged("%s: the integrity record is cut short" % self.path)
        if crc32(d[at + 2:at + size]) & 0xFFFF != u16(d, at):
            raise Damaged("%s: the integrity record fails its check value" % self.path)
        length, crc = u32(d, at + 7), u32(d, at + 11)
        end = base + length
        if end > len(d) or end < at + size:
            raise Damaged("%s is cut: the record gives %d bytes" % (self.path, length))
        if crc32(d[at + size:end]) != crc:
            raise Damaged("%s: the bytes after the integrity record fail its CRC" % self.path)
        if size >= 23 and crc32(d[base:at]) != u32(d, at + 15):
            raise Damaged("%s: the bytes before the integrity record fail its CRC" % self.path)
        self.stats["records"] = self.stats.get("records", 0) + 1

    def read_comment(self, at):
        d = self.data
        if len(d) < at + 13 or d[at + 2] != 0x75:
            raise Damaged("the comment block is missing")
        if crc32(d[at + 2:at + 13]) & 0xFFFF != u16(d, at):
            raise Damaged("the comment header fails its check value")
        size = u16(d, at + 5)
        if size < 13 or at + size > self.main_end or at + size > len(d):
            raise Damaged("the comment does not fit in the main header")
        unpacked = u16(d, at + 7)
        version = d[at + 9]
        method = d[at + 10]
        packed = d[at + 13:at + size]
        self.stats["comment_method"] = method
        if method == 0x30:
            text = packed  # the whole data area; its unpacked size is not used
            unpacked = len(packed)
        elif version != 20:
            raise Damaged("the comment needs unpack version %d" % version)
        elif 0x31 <= method <= 0x35:
            text = self.decoder.decode(packed, unpacked, False)
        else:
            raise Damaged("the comment has unknown method 0x%02X" % method)
        if crc32(text) & 0xFFFF != u16(d, at + 11) or len(text) != unpacked:
            raise Damaged("the comment fails its check value")
        if self.args.comment:
            with open(self.args.comment, "wb") as f:
                f.write(text)

    # -- the walk

    def blocks(self, pos):
        """Yields (start, type, flags, header size, next block) of one volume."""
        d = self.data
        while pos + 7 <= len(d):
            btype = d[pos + 2]
            flags = u16(d, pos + 3)
            hsize = u16(d, pos + 5)
            nxt = pos + hsize
            if flags & 0x8000:
                if pos + 11 > len(d):
                    self.warn("a block header is cut short at %d" % pos)
                    return
                # a wide entry's packed size (1.15) takes in its blocks of data
                if self.is_entry(btype, flags) and btype == 0x7D and pos + 44 <= len(d):
                    nxt += u64(d, pos + 36)
                else:
                    nxt += u32(d, pos + 7)
            if hsize < 7 or nxt <= pos:
                return
            yield pos, btype, flags, hsize, nxt
            pos = nxt

    @staticmethod
    def is_entry(btype, flags):
        """A file header (0x74), or a wide one (0x7D without flag 0x4000,
        which marks a block of data)."""
        return btype == 0x74 or (btype == 0x7D and not flags & 0x4000)

    def file_header(self, pos, hsize):
        """The fields of a file header, and its packed data in this volume:
        a wide header's (1.15) is its own data area and that of the blocks
        of data right behind it, which its packed size takes in with their
        headers."""
        d = self.data
        wide = d[pos + 2] == 0x7D
        fixed = 44 if wide else 32
        if hsize < fixed or pos + hsize > len(d):
            raise Damaged("a file header at %d is cut short" % pos)
        h = {
            "flags": u16(d, pos + 3), "host": d[pos + 15], "crc": u32(d, pos + 16), "time": u32(d, pos + 20),
            "version": d[pos + 24], "method": d[pos + 25], "attributes": u32(d, pos + 28),
        }
        own, h["packed"], h["size"] = u32(d, pos + 7), u32(d, pos + 7), u32(d, pos + 11)
        if wide:
            h["packed"], h["size"] = u64(d, pos + 36), h["size"] | u32(d, pos + 32) << 32
            self.stats["wide"] += 1
        name_size = u16(d, pos + 26)
        if fixed + name_size != hsize:
            self.warn("a file header's name size disagrees with its header size")
        kept = min(name_size, 259)
        h["name"] = bytes(d[pos + fixed:pos + fixed + kept])
        # the check covers the name as far as it is kept
        self.check_header(d, pos, fixed + kept, "the file header of %r" % h["name"])
        start = pos + hsize
        end = start + h["packed"]
        if own > h["packed"] or end > len(d):
            raise Damaged("the data of %r runs past the end of %s" % (h["name"], self.path))
        data = bytearray(d[start:start + own])
        at = start + own
        while at < end:
            if at + 11 > end or d[at + 2] != 0x7D or u16(d, at + 3) != 0xC000 or u16(d, at + 5) != 11:
                raise Damaged("a block of the data of %r is missing at %d" % (h["name"], at))
            if crc32(d[at + 2:at + 11]) & 0xFFFF != u16(d, at):
                raise Damaged("a block of the data of %r fails its check value" % h["name"])
            size = u32(d, at + 7)
            if size == 0 or at + 11 + size > end:
                raise Damaged("a block of the data of %r has a wrong size" % h["name"])
            data += d[at + 11:at + 11 + size]
            at += 11 + size
            self.stats["data_blocks"] += 1
        h["data"] = bytes(data)
        h["end"] = at
        return h

    def name_block(self, pos, hsize):
        """The UTF-8 name of a name block (type 0x7C, 1.14), for the next file
        header; None when this reader knows no name blocks."""
        if self.args.no_name_blocks:
            return None
        d = self.data
        if hsize <= 7 or pos + hsize > len(d):
            raise Damaged("a name block at %d is cut short" % pos)
        self.check_header(d, pos, hsize, "the name block at %d" % pos)
        try:
            name = bytes(d[pos + 7:pos + hsize]).decode("utf-8")
        except UnicodeDecodeError:
            raise Damaged("the name block at %d is not UTF-8" % pos)
        if len(name) > 259:
            raise Damaged("the name block at %d holds more than 259 characters" % pos)
        self.stats["name_blocks"] += 1
        return name

    def headers(self, pos):
        """Yields (file header, next block) of one volume: each with the name
        its name block gives, when one stands before it."""
        given = None
        for start, btype, flags, hsize, nxt in self.blocks(pos):
            if btype == 0x7C:
                given = self.name_block(start, hsize)
            elif self.is_entry(btype, flags):
                # (a wide entry's blocks of data behind it are passed over)
                h = self.file_header(start, hsize)
                h["text"] = given if given is not None else h["name"].decode("cp437")
                given = None
                yield h, nxt

    def run(self):
        """Walks the archive. A volume is left only through an entry that
        continues in the next one; the archive ends where a volume ends
        between entries."""
        pos = self.open_volume(self.args.archive)
        self.solid_archive = bool(self.main_flags & 0x0008)
        while pos is not None:
            after = None
            for h, nxt in self.headers(pos):
                if h["flags"] & 0x0001:
                    # a part whose start lies in a volume not read
                    if self.solid_archive:
                        return
                    self.warn("%r continues from an earlier volume: skipped" % h["name"])
                    continue
                if h["flags"] & 0x0002:
                    h, after = self.follow_split(h)
                    self.entry(h)
                    break
                self.entry(h)
            pos = after

    def follow_split(self, h):
        """Joins the parts of a split entry; returns the entry and the position
        after its last part. The name, sizes, method and flags are the first
        part's; the CRC, time and attributes the last part's."""
        data = bytearray(h["data"])
        first = h
        parts = 1
        while h["flags"] & 0x0002:
            name = next_volume_name(self.path)
            if name is None or not os.path.exists(name):
                raise Damaged("volume %s is missing" % name)
            pos = self.open_volume(name)
            part = None
            for part, pos in self.headers(pos):
                break
            if part is None or not part["flags"] & 0x0001:
                raise Damaged("%s does not continue %r" % (name, first["name"]))
            if part["name"] != first["name"]:
                self.warn("a part in %s has another name" % name)
            data += part["data"]
            self.stats["split_parts"] += 1
            parts += 1
            h = part
        self.stats["max_parts"] = max(self.stats["max_parts"], parts)
        joined = dict(first)
        joined.update(crc=h["crc"], time=h["time"], attributes=h["attributes"], host=h["host"])
        joined["data"] = bytes(data)
        return joined, pos

    # -- one entry

    def copy_through_window(self, packed):
        """A stored entry is copied in chunks of 32,512 bytes through the
        start of the decoder's window; a later solid entry finds them there."""
        window = self.decoder.window
        for i in range(0, len(packed), STORED_CHUNK):
            chunk = packed[i:i + STORED_CHUNK]
            window[:len(chunk)] = chunk

    def entry(self, h):
        st = self.stats
        st["entries"] += 1
        name = h["text"].replace("/", "\\")
        parts = name.split("\\")
        write = True
        if (not name or name.startswith("\\") or ":" in parts[0]
                or any(p in ("", ".", "..") for p in parts)):
            self.error("refused name %r" % name)
            write = False
        attributes = h["attributes"]
        if h["host"] >= 3:
            attributes = 0x10 if h["flags"] & 0x00E0 == 0x00E0 else 0x20
        target = os.path.join(self.args.dest, *parts)
        if attributes & 0x08:
            return
        if attributes & 0x10:
            st["folders"] += 1
            if write:
                os.makedirs(target, exist_ok=True)
            return
        packed = h["data"]
        if h["version"] != 20:
            self.error("%s needs unpack version %d: not extracted" % (name, h["version"]))
            write = False
        if not write and not self.solid_archive:
            return
        if h["flags"] & 0x0004:
            st["encrypted"] += 1
            if self.args.password is None:
                self.error("%s is encrypted and no password was given" % name)
                return
            packed = Cipher(self.args.password).decipher(packed)
        method = h["method"]
        self.methods.add(method)
        solid = bool(h["flags"] & 0x0010)
        try:
            if method == 0x30:
                st["stored"] += 1
                content = packed[:h["size"]]
                self.copy_through_window(packed)
            elif 0x31 <= method <= 0x35:
                st["compressed"] += 1
                st["solid"] += solid
                content = self.decoder.decode(packed, h["size"], solid)
            else:
                self.error("%s has unknown method 0x%02X" % (name, method))
                return
        except Damaged as e:
            self.error("%s: %s" % (name, e))
            return
        if not write:
            return  # decoded only to keep the solid stream in step
        if len(content) != h["size"]:
            self.error("%s decoded to %d bytes, not %d" % (name, len(content), h["size"]))
        if crc32(content) != h["crc"]:
            self.error("%s fails its CRC" % name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.exists(target):
            os.chmod(target, 0o644)
        with open(target, "wb") as f:
            f.write(content)
        when = dos_time(h["time"])
        if when is not None:
            os.utime(target, (when, when))
        if attributes & 0x01:
            os.chmod(target, 0o444)


# ---------------------------------------------------------------------------
# Check values that FORMAT.md gives for its building blocks


def self_test():
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (what, got, want))

    expect("CRC-32 of hello", crc32(b"hello"), 0x3610A686)
    expect("first row of the substitution table", INITIAL_SBOX[:16],
           [0x18, 0x1E, 0x68, 0x50, 0x4D, 0xB0, 0xA0, 0x0D,
            0xC8, 0x5F, 0x8B, 0x8F, 0x1B, 0x27, 0x38, 0xEE])
    expect("last row of the substitution table", INITIAL_SBOX[240:],
           [0x64, 0xF3, 0xEB, 0xD6, 0x9E, 0xFF, 0x0E, 0x57,
            0x41, 0xCE, 0x37, 0xF8, 0x12, 0x15, 0x5A, 0x8D])
    c = Cipher(b"password")
    block = c.encipher_block(bytes(range(16)))
    expect("cipher check block", block.hex(), "e160f3d5cfe14bfa5a48dcffa34ee9c9")
    d = Cipher(b"password")
    expect("decipher of the check block", d.decipher_block(block), bytes(range(16)))
    # The worked predictor example of the audio section.
    a = Audio()
    a.channels[0].n = 29
    got = [a.decode(0, code) for code in (0x05, 0xFB, 0x80)]
    expect("audio bytes", got, [0xFB, 0x00, 0x80])
    expect("audio weights", a.channels[0].w, [0, 1, 0, 0, 0])
    expect("audio sums", a.channels[0].sums, [0] * 11)
    # Two symbols of length 1: the cap at 0xFFFF and the all-zero code.
    t = build_code([0, 1, 1])
    expect("two-symbol code", (t[0] >> 4, t[0x3FFF] >> 4, t[0x4000] >> 4, t[0x7FFF] >> 4),
           (1, 1, 2, 2))
    names = [("setup.exe", "setup.q00"), ("setup.q00", "setup.q01"), ("setup.q99", "setup.r00"),
             ("setup", "setup.q00"), ("setup.999", "setup.A00"), ("notes.a", "notes.a00"),
             ("page.html", "page.h00"), ("x.q9", "x.q00")]
    for before, after in names:
        expect("volume after " + before, next_volume_name(before), after)
    expect("volume after a trailing dot", next_volume_name("setup."), None)
    for f in failures:
        print("self-test: " + f, file=sys.stderr)
    print("self-test: %d failed" % len(failures))
    return 1 if failures else 0


def main(argv):
    global SEARCH_SPAN
    p = argparse.ArgumentParser(description="Reads a QEL archive into a folder.")
    p.add_argument("archive", nargs="?")
    p.add_argument("dest", nargs="?")
    p.add_argument("-p", "--password", help="the password of encrypted entries")
    p.add_argument("--password-file", help="a file whose first line is the password")
    p.add_argument("--comment", help="write the archive's comment to this file")
    p.add_argument("--stats", help="write what was met, as JSON, to this file")
    p.add_argument("--strict", action="store_true", help="count warnings as errors")
    p.add_argument("--no-name-blocks", action="store_true",
                   help="read as a reader that knows no name block does")
    p.add_argument("--self-test", action="store_true")
    p.add_argument("--search-span", type=int, default=SEARCH_SPAN,
                   help="bytes after the first 7 searched for the marker (a test build's locator may search further)")
    args = p.parse_args(argv)
    SEARCH_SPAN = args.search_span
    if args.self_test:
        return self_test()
    if not args.archive or not args.dest:
        p.print_usage(sys.stderr)
        return 2
    if args.password_file:
        with open(args.password_file, "rb") as f:
            args.password = f.read().split(b"\n")[0].rstrip(b"\r")
    elif args.password is not None:
        args.password = os.fsencode(args.password)
    if args.password == b"":
        args.password = None
    reader = Reader(args)
    try:
        reader.run()
    except Damaged as e:
        print("error: " + str(e), file=sys.stderr)
        return 2 if reader.stats["volumes"] <= 1 and reader.stats["entries"] == 0 else 1
    if args.stats:
        stats = dict(reader.stats)
        stats["methods"] = sorted(reader.methods)
        stats["warnings"] = reader.warnings
        with open(args.stats, "w") as f:
            json.dump(stats, f, indent=1, sort_keys=True)
    if reader.errors or (args.strict and reader.warnings):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
