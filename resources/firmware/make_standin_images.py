#!/usr/bin/env python3
"""Writes the stand-in firmware images file1.s19, file2.s19 and file3.s19.

The unit's real firmware is not part of this repository. These images have the form of the
real ones: Motorola S-record text of S1 records, CR LF line ends, 70-character lines (30 data
bytes each), 26, 458 and 62 lines. Their data bytes are a fixed pseudo-random sequence, so the
files are the same on every run. To ship real firmware, put the unit's three images here under
the same names and rebuild; nothing else changes.

It also writes standin-images.sha256, the hashes by which the build knows the stand-ins: a build
that carries any of them never sends firmware to a real unit.
"""

import hashlib
import os

IMAGES = [("file1.s19", 26, 0x0000), ("file2.s19", 458, 0x0400), ("file3.s19", 62, 0xC000)]
DATA_BYTES = 30


def record(address, data):
    body = bytes([len(data) + 3, address >> 8, address & 0xFF]) + data
    checksum = ~sum(body) & 0xFF
    return "S1" + body.hex().upper() + "%02X" % checksum


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    state = 0x418
    hashes = []
    for name, lines, start in IMAGES:
        out = []
        for n in range(lines):
            data = bytearray()
            for _ in range(DATA_BYTES):
                state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                data.append(state >> 16 & 0xFF)
            out.append(record(start + n * DATA_BYTES, bytes(data)))
        text = "".join(line + "\r\n" for line in out)
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(text)
        hashes.append("%s  %s\n" % (hashlib.sha256(text.encode()).hexdigest(), name))
    with open(os.path.join(folder, "standin-images.sha256"), "w", newline="") as f:
        f.write("".join(hashes))


if __name__ == "__main__":
    main()
