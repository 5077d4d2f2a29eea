#!/usr/bin/env python3
"""Checks a screenshot of the run report: the page said it was ready, and each
chart and map box it reported holds a drawing (several colours, not one flat
fill). Usage: screenshot_check.py DOM_HTML SCREENSHOT_PNG"""
import re
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of RGB(A) tuples of an 8-bit, non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("FAIL: %s is not a PNG" % path)
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit("FAIL: unexpected PNG layout (depth %d, colour %d)" % (depth, colour))
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def main():
    dom = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    if 'data-state="ready"' not in dom:
        state = re.search(r'data-state="(\w+)"', dom)
        raise SystemExit("FAIL: the page did not finish drawing (state %s)" % (state.group(1) if state else "?"))
    boxes = re.findall(r'<(svg|canvas)[^>]*?id="([\w-]+)"[^>]*?data-box="(\d+),(\d+),(\d+),(\d+)"', dom)
    boxes += [(t, i, x, y, w, h) for (t, x, y, w, h, i) in
              re.findall(r'<(svg|canvas)[^>]*?data-box="(\d+),(\d+),(\d+),(\d+)"[^>]*?id="([\w-]+)"', dom)]
    charts = [b for b in boxes if b[0] == "svg"]
    maps = [b for b in boxes if b[0] == "canvas"]
    if len(charts) < 3 or len(maps) < 3:
        raise SystemExit("FAIL: expected 3 charts and 3 maps, the page reports %d and %d" % (len(charts), len(maps)))
    width, height, bpp, rows = read_png(sys.argv[2])
    problems = []
    for kind, name, x, y, w, h in boxes:
        x, y, w, h = int(x), int(y), int(w), int(h)
        if x + w > width or y + h > height:
            problems.append("%s lies outside the %dx%d screenshot" % (name, width, height))
            continue
        counts = {}
        for r in range(y + 2, y + h - 2):
            line = rows[r]
            for c in range(x + 2, x + w - 2):
                px = line[c * bpp:c * bpp + 3]
                counts[px] = counts.get(px, 0) + 1
        total = sum(counts.values())
        top = max(counts.values())
        # A chart is mostly background with bars, lines and labels over it; a
        # map is cells of many classes.
        need_colours, max_share = (5, 0.98) if kind == "svg" else (5, 0.90)
        if len(counts) < need_colours or top > max_share * total:
            problems.append("%s looks blank: %d colours, the commonest on %.1f%% of it"
                            % (name, len(counts), 100.0 * top / total))
        else:
            print("%s: %d colours, the commonest on %.1f%%" % (name, len(counts), 100.0 * top / total))
    if problems:
        raise SystemExit("FAIL: " + "; ".join(problems))
    print("report drawn: %d charts, %d maps" % (len(charts), len(maps)))


if __name__ == "__main__":
    main()
