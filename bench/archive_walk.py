#!/usr/bin/env python3
"""Walks the blocks of a qel archive (one volume, no module before it): writes
the names of its files in the archive's order, folders left out, one a line
with '/' between folders, to LISTFILE, and prints
"entries folders header-bytes name-bytes".

usage: archive_walk.py ARCHIVE LISTFILE"""
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = open(sys.argv[1], 'rb').read()
    pos, entries, folders, headers, names = 7, 0, 0, 7, 0
    with open(sys.argv[2], 'w', encoding='utf-8') as listing:
        while pos < len(data):
            _, kind, flags, size = struct.unpack_from('<HBHH', data, pos)
            body = struct.unpack_from('<I', data, pos + 7)[0] if flags & 0x8000 else 0
            headers += size
            if kind == 0x74:
                entries += 1
                name_size, attributes = struct.unpack_from('<HI', data, pos + 26)
                names += name_size
                if attributes & 0x10:
                    folders += 1
                else:
                    name = data[pos + 32:pos + 32 + name_size].decode('cp437')
                    listing.write(name.replace('\\', '/') + '\n')
            pos += size + body
    print(entries, folders, headers, names)


if __name__ == '__main__':
    main()
