"""A small writer of compressed streams, from docs/FORMAT.md section 2, for
hand-made entries that use what our compressor never writes (a trailing
table switch, symbol 256 from a reset state, runs cut at the end of a set).

It is deliberately plain: every coded symbol of a code gets the same length,
and table headers send lengths outright (or as deltas) with zero runs.
"""

import reference_reader as ref


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def bits(self, value, n):
        """Appends an n-bit field, most significant bit first."""
        for i in range(n - 1, -1, -1):
            self.acc = self.acc << 1 | (value >> i) & 1
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def data(self):
        """The bytes so far, the last one padded with zero bits."""
        if self.count:
            return bytes(self.out) + bytes([self.acc << (8 - self.count)])
        return bytes(self.out)


def canonical(lengths):
    """Maps each coded symbol to (code, length)."""
    codes = {}
    code = 0
    last = 0
    for length, s in sorted((n, s) for s, n in enumerate(lengths) if n):
        code <<= length - last
        codes[s] = (code, length)
        code += 1
        last = length
    return codes


def flat_lengths(size, used):
    """Lengths of a code in which every symbol of used has the same length."""
    length = max(1, (len(used) - 1).bit_length())
    return [length if s in used else 0 for s in range(size)]


def _slot(bases, extras, value):
    for s in range(len(bases) - 1, -1, -1):
        if value >= bases[s]:
            assert value - bases[s] < 1 << extras[s], value
            return s, value - bases[s]
    raise ValueError(value)


class LzWriter:
    """Writes table headers and LZ symbols into one bit stream."""

    def __init__(self):
        self.w = BitWriter()
        self.prev = [0] * ref.LZ_SET

    def header(self, main_used, dist_used=(), rep_used=(), delta=False):
        """An LZ table header for codes over the given symbols. Without delta
        the lengths go outright, zeros in runs (the last run overshoots the
        end of the set, which readers cut)."""
        lengths = (flat_lengths(ref.MAIN_SIZE, set(main_used))
                   + flat_lengths(ref.DISTANCE_SIZE, set(dist_used))
                   + flat_lengths(ref.REPEAT_SIZE, set(rep_used)))
        pre = []
        i = 0
        while i < len(lengths):
            if delta:
                pre.append(((lengths[i] - self.prev[i]) % 16, 0, 0))
                i += 1
                continue
            zeros = 0
            while i + zeros < len(lengths) and lengths[i + zeros] == 0:
                zeros += 1
            if zeros >= 11:
                run = min(zeros, 138)
                if i + zeros == len(lengths):
                    run = 138  # cut at the end of the set
                pre.append((18, run - 11, 7))
                i += min(run, zeros)
            elif zeros >= 3:
                pre.append((17, zeros - 3, 3))
                i += zeros
            else:
                pre.append((lengths[i], 0, 0))
                i += 1
        pre_lengths = flat_lengths(19, {p[0] for p in pre})
        pre_codes = canonical(pre_lengths)
        self.w.bits(0, 1)
        self.w.bits(1 if delta else 0, 1)
        for n in pre_lengths:
            self.w.bits(n, 4)
        for symbol, extra, width in pre:
            self.w.bits(*pre_codes[symbol])
            self.w.bits(extra, width)
        self.prev = lengths
        self.main = canonical(lengths[:ref.MAIN_SIZE])
        self.dist = canonical(lengths[ref.MAIN_SIZE:ref.MAIN_SIZE + ref.DISTANCE_SIZE])
        self.rep = canonical(lengths[ref.MAIN_SIZE + ref.DISTANCE_SIZE:])

    def symbol(self, s):
        self.w.bits(*self.main[s])

    def literals(self, data):
        for b in data:
            self.symbol(b)

    def long_match(self, length, distance):
        length -= (distance >= 262144) + (distance >= 8192)
        s, e = _slot(ref.LENGTH_BASE, ref.LENGTH_EXTRA, length - 3)
        d, f = _slot(ref.DISTANCE_BASE, ref.DISTANCE_EXTRA, distance - 1)
        self.symbol(270 + s)
        self.w.bits(e, ref.LENGTH_EXTRA[s])
        self.w.bits(*self.dist[d])
        self.w.bits(f, ref.DISTANCE_EXTRA[d])

    def recent_match(self, k, length, distance):
        """Symbol 256 + k; distance is the one the ring holds there."""
        length -= (distance >= 262144) + (distance >= 8192) + (distance >= 257)
        r, e = _slot(ref.LENGTH_BASE, ref.LENGTH_EXTRA, length - 2)
        self.symbol(256 + k)
        self.w.bits(*self.rep[r])
        self.w.bits(e, ref.LENGTH_EXTRA[r])

    def data(self):
        return self.w.data()
