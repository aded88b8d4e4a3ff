#!/usr/bin/env python3
"""Prints the printed bands of a gray PNG (as prnview writes it), top down.

usage: png_bands.py PNG

One line per run of pixel rows holding ink ("first last", rows from 0), so
a test sees where each label begins and how much paper lies between them.
"""
import struct
import sys
import zlib


def rows(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 0, "not 8-bit gray"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, prev = zlib.decompress(idat), bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, cur = line[0], bytearray(line[1:])
        if kind == 2:  # most rows of a page: blank under blank
            cur = bytearray((p + q) & 255 for p, q in zip(cur, prev))
        for x in range(width if kind in (1, 3, 4) else 0):
            a = cur[x - 1] if x else 0
            b = prev[x]
            c = prev[x - 1] if x else 0
            if kind == 1:
                cur[x] = (cur[x] + a) & 255
            elif kind == 2:
                cur[x] = (cur[x] + b) & 255
            elif kind == 3:
                cur[x] = (cur[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        yield min(cur) < 128
        prev = cur


start = None
for y, ink in enumerate(list(rows(sys.argv[1])) + [False]):
    if ink and start is None:
        start = y
    elif not ink and start is not None:
        print(start, y - 1)
        start = None
