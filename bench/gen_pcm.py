#!/usr/bin/env python3
"""Writes a music-like 16-bit stereo PCM file (44.1 kHz, WAV framing): notes
of a few harmonics under attack/decay envelopes, a slow stereo pan, and a
little noise. Usage: gen_pcm.py OUTPUT SECONDS"""
import math
import random
import struct
import sys

RATE = 44100


def main():
    out, seconds = sys.argv[1], float(sys.argv[2])
    rng = random.Random(7)
    frames = int(RATE * seconds)
    scale = [261.6, 293.7, 329.6, 349.2, 392.0, 440.0, 493.9, 523.3]
    notes = []  # (start frame, frequency, length in frames, loudness)
    t = 0
    while t < frames:
        length = rng.choice([0.25, 0.5, 0.5, 1.0]) * RATE
        for _ in range(rng.choice([1, 2, 3])):
            notes.append((t, rng.choice(scale) * rng.choice([0.5, 1, 2]), int(length * 1.5),
                          rng.uniform(0.15, 0.35)))
        t += int(length)
    left = [0.0] * frames
    right = [0.0] * frames
    for start, freq, length, loud in notes:
        pan = rng.uniform(0.2, 0.8)
        w = 2 * math.pi * freq / RATE
        for i in range(length):
            n = start + i
            if n >= frames:
                break
            env = min(1.0, i / 400.0) * math.exp(-3.0 * i / length)
            v = loud * env * (math.sin(w * i) + 0.4 * math.sin(2 * w * i) + 0.15 * math.sin(3 * w * i))
            left[n] += v * (1 - pan)
            right[n] += v * pan
    data = bytearray()
    for i in range(frames):
        for v in (left[i], right[i]):
            s = int(v * 32767 * 0.9 + rng.gauss(0, 24))
            data += struct.pack('<h', max(-32768, min(32767, s)))
    header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' + struct.pack(
        '<IHHIIHH', 16, 1, 2, RATE, RATE * 4, 4, 16) + b'data' + struct.pack('<I', len(data))
    with open(out, 'wb') as f:
        f.write(header + data)


if __name__ == '__main__':
    main()
