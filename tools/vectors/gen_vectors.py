#!/usr/bin/env python3
"""Builds the gfortran reference vectors for the text-record engine.

Python draws the cases (layouts, values, input records) from a fixed seed,
writes one Fortran subroutine per case, compiles them with gfortran, runs the
program, and turns what gfortran wrote or read into three vector files:

  tests/textio/data/write.vec      edit-descriptor output
  tests/textio/data/read.vec       edit-descriptor input
  tests/textio/data/free_read.vec  list-directed input

The file formats are described in tools/vectors/README.md.

Usage: python3 tools/vectors/gen_vectors.py [--out DIR] [--keep DIR]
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
from concurrent.futures import ThreadPoolExecutor

SEED = 0x5A4E0C  # changing it changes every vector file
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# ---------------------------------------------------------------------------
# Numbers and bit patterns

F32_MAX = 3.4028234663852886e38
F64_MAX = sys.float_info.max


def f32_bits(x):
    if math.isfinite(x) and abs(x) > F32_MAX:
        x = math.copysign(F32_MAX, x)
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f64_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def bits_f32(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def bits_f64(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def signed32(b):
    return b - (1 << 32) if b >= (1 << 31) else b


def signed64(b):
    return b - (1 << 64) if b >= (1 << 63) else b


def f_int4(v):
    """A Fortran default-integer constant expression for v."""
    if v == -(1 << 31):
        return "(-2147483647-1)"
    return str(v)


def f_int8(v):
    if v == -(1 << 63):
        return "(-9223372036854775807_8-1_8)"
    return f"{v}_8"


def fstr(s):
    """A Fortran character constant for s (double-quoted)."""
    return '"' + s.replace('"', '""') + '"'


# Values with a spread of magnitudes. Each returns a Python float; the caller
# rounds it to real*4 or real*8 by taking the bit pattern.
def rand_sign(rng):
    return -1.0 if rng.random() < 0.4 else 1.0


def rand_model_value(rng):
    """The kind of numbers real model files hold: 0.01 .. 1e7, few digits."""
    x = 10 ** rng.uniform(-2, 7)
    c = rng.random()
    if c < 0.4:
        x = round(x, rng.randint(0, 4))
    elif c < 0.5:
        x = float(int(x))
    return rand_sign(rng) * x


def rand_real(rng, kind):
    """A random finite value of kind 'r' or 'd', returned as its bit pattern."""
    c = rng.random()
    if kind == "r":
        if c < 0.35:
            x = rand_model_value(rng)
        elif c < 0.65:
            x = rand_sign(rng) * 10 ** rng.uniform(-45, 38.5)
        elif c < 0.75:
            while True:
                b = rng.getrandbits(32)
                if (b >> 23) & 0xFF != 0xFF:
                    return b
        elif c < 0.8:
            return rng.randint(1, 0x7FFFFF) | (rng.getrandbits(1) << 31)
        elif c < 0.9:
            x = rng.randint(-20000, 20000) / (1 << rng.randint(0, 6))
        else:
            x = rand_sign(rng) * round(10 ** rng.uniform(-3, 4), rng.randint(1, 6))
        return f32_bits(x)
    if c < 0.35:
        x = rand_model_value(rng)
    elif c < 0.65:
        x = rand_sign(rng) * 10 ** rng.uniform(-300, 300)
    elif c < 0.72:
        while True:
            b = rng.getrandbits(64)
            if (b >> 52) & 0x7FF != 0x7FF:
                return b
    elif c < 0.76:
        return rng.randint(1, (1 << 52) - 1) | (rng.getrandbits(1) << 63)
    elif c < 0.82:
        # exponents just past two digits
        x = rand_sign(rng) * 10 ** (rng.uniform(99, 125) * (1 if rng.random() < 0.5 else -1))
    elif c < 0.9:
        x = rng.randint(-20000, 20000) / (1 << rng.randint(0, 6))
    else:
        x = rand_sign(rng) * round(10 ** rng.uniform(-3, 4), rng.randint(1, 8))
    return f64_bits(x)


def real_bits(x, kind):
    return f32_bits(x) if kind == "r" else f64_bits(x)


def rand_int(rng, w=None):
    c = rng.random()
    if c < 0.08:
        return rng.choice([0, 1, -1, 2147483647, -2147483648, 1000000000, -999999999])
    if w is not None and c < 0.85:
        digits = rng.randint(1, max(1, min(10, w - 1)))
    else:
        digits = rng.randint(1, 10)
    v = rng.randint(0, 10**digits - 1)
    if v > 2147483647:
        v = 2147483647 - rng.randint(0, 1000)
    return -v if rng.random() < 0.3 else v


PRINTABLE = "".join(chr(c) for c in range(32, 127))
TEXT_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.,:;/()'\"|*+#=!"


def rand_text(rng, n, chars=TEXT_CHARS):
    s = "".join(rng.choice(chars) for _ in range(n))
    if n and rng.random() < 0.3:
        # trailing blanks, like names in a blank-padded variable
        k = rng.randint(0, n)
        s = s[: n - k] + " " * k
    return s


# ---------------------------------------------------------------------------
# Layouts: a small parser, enough to know which descriptors consume items.


class Node:
    __slots__ = ("kind", "rep", "w", "d", "text", "children")

    def __init__(self, kind, rep=1, w=None, d=None, text=None, children=None):
        self.kind, self.rep, self.w, self.d, self.text, self.children = kind, rep, w, d, text, children


def parse_layout(s):
    pos = 0

    def skip():
        nonlocal pos
        while pos < len(s) and s[pos] in " ,":
            pos += 1

    def number():
        nonlocal pos
        st = pos
        while pos < len(s) and s[pos].isdigit():
            pos += 1
        return int(s[st:pos]) if pos > st else None

    def group():
        nonlocal pos
        assert s[pos] == "("
        pos += 1
        out = []
        while True:
            skip()
            c = s[pos]
            if c == ")":
                pos += 1
                return out
            if c in "'\"":
                q = c
                pos += 1
                t = []
                while True:
                    if s[pos] == q:
                        if pos + 1 < len(s) and s[pos + 1] == q:
                            t.append(q)
                            pos += 2
                            continue
                        pos += 1
                        break
                    t.append(s[pos])
                    pos += 1
                out.append(Node("lit", text="".join(t)))
                continue
            if c == "/":
                pos += 1
                out.append(Node("/"))
                continue
            rep = number()
            c = s[pos]
            if c == "(":
                out.append(Node("group", rep=rep or 1, children=group()))
                continue
            if c == "/":
                pos += 1
                for _ in range(rep or 1):
                    out.append(Node("/"))
                continue
            pos += 1
            k = c.upper()
            if k == "X":
                out.append(Node("X", w=rep or 1))
                continue
            w = number()
            d = None
            if pos < len(s) and s[pos] == ".":
                pos += 1
                d = number()
            assert k in "IFEA", (s, k)
            out.append(Node(k, rep=rep or 1, w=w, d=d))

    top = group()
    return top


def has_data(nodes):
    for n in nodes:
        if n.kind in "IFEA":
            return True
        if n.kind == "group" and has_data(n.children):
            return True
    return False


def walk(nodes):
    for n in nodes:
        if n.kind == "group":
            for _ in range(n.rep):
                yield from walk(n.children)
        elif n.kind in "IFEA":
            for _ in range(n.rep):
                yield ("data", n)
        elif n.kind == "X":
            yield ("X", n.w)
        elif n.kind == "lit":
            yield ("lit", n.text)
        elif n.kind == "/":
            yield ("/", None)


def reversion_part(top):
    """Where format control goes back to: the last top-level group, else the start."""
    last = None
    for i, n in enumerate(top):
        if n.kind == "group":
            last = i
    return top if last is None else top[last:]


def events(top):
    """Format control as a stream: one full pass, then reversion passes."""
    yield from walk(top)
    rev = reversion_part(top)
    if not has_data(rev):
        return
    while True:
        yield ("revert", None)
        yield from walk(rev)


def data_slots(layout, n):
    """The first n data descriptors the layout hands to items, in order."""
    top = parse_layout(layout)
    if n == 0 or not has_data(top):
        return []
    out = []
    for ev, node in events(top):
        if ev == "data":
            out.append(node)
            if len(out) == n:
                return out
    return out


def first_pass_count(layout):
    return sum(1 for ev, _ in walk(parse_layout(layout)) if ev == "data")


# ---------------------------------------------------------------------------
# Cases
#
# write case: (layout, items) with items ('i', int) ('r', bits) ('d', bits) ('a', text)
# read case:  (layout or '*', records, kinds) with kinds ('i',) ('r',) ('d',) ('a', len)


def out_item_for(rng, node, model=False):
    if node.kind == "I":
        if rng.random() < 0.85:
            return ("i", rand_int(rng, node.w))
        return ("i", rand_int(rng))
    if node.kind in "FE":
        kind = "r" if rng.random() < 0.55 else "d"
        if model or rng.random() < 0.3:
            return (kind, real_bits(rand_model_value(rng), kind))
        return (kind, rand_real(rng, kind))
    # A
    if node.w is None:
        n = rng.randint(0, 30)
    else:
        c = rng.random()
        if c < 0.5:
            n = node.w
        elif c < 0.75:
            n = rng.randint(max(1, node.w - 12), node.w + 12)
        else:
            n = rng.randint(1, max(1, node.w))
    n = max(n, 1)
    return ("a", rand_text(rng, n))


def items_for(rng, layout, n, model=False):
    return [out_item_for(rng, node, model) for node in data_slots(layout, n)]


PROGRAM_LAYOUTS = [
    "(7E12.5)", "(7E14.7)", "(7F11.6)", "(10E10.4)", "(2I5,7E13.5)",
    "(I4,1X,A12,12F8.0,F10.0,12F8.0,F10.0,1X,A24)", "(3I10,F15.2,1X,A8)",
    "(3I12,2F12.0)", "(A12,I12,A48)", "(2I5,1X,A40,1X,A256)", "(I5,2X,A10,A50)",
    "(2X,A10,' or ',A10)", "(1000F16.10)", "(I10,1000F10.3)", "(4X,I4,999F6.2)",
    "(10F10.4)", "(6F10.0)", "(I10,12F10.0)", "(A12,I5,E15.8)", "(A12,2I5,2E15.8)",
    "(1X,A12,2X,E15.9)", "(5X,A12,4X,4E12.4)", "(E11.4,1X,3I5,1X,A12)",
    "(2X,A12,I3,4X,I5,2X,2I5,3X,E13.7)", "(I6,2X,12E10.5)",
    "(1X,I5,7X,A12,1X,A12,E10.5,4X,2E10.5)", "(F10.3,F12.6)", "(16X,F4.0,3X,F4.0)",
    "(3I5,F11.1,I8)", "(4I5,3F10.3)", "(7f11.0)", "(80I3)", "(200I10)", "(2I10,/,A10)",
    "(/,' text',I4,/)", "(/,' a',60('_'),/,' x',I5,' y')",
    "('  Varnock; Problem opening file:',/,'          ',A127)",
    "(/,/,50('*'),/,' title',/,50('*'))", "('x',5(' ',I2))",
    "(' a',1X,I5,1X,I5,1X,I5,4(1X,F10.5))", "('     VARNOCK',/,'     VERSION ',F5.2,' Date ',A10)",
    "('it''s',I3,\" say \"\"hi\"\"\")", "(1X,'Layer ',I3,3(2X,'[',F8.2,']'))",
    "(2(I3,2(1X,F6.2)),' |')", "(A,'=',I5)",
]

F_EDGE_DESCS = ["F5.2", "F4.0", "F4.1", "F6.2", "F8.0", "F8.3", "F10.0", "F10.3", "F10.4",
                "F11.6", "F12.6", "F15.2", "F16.10", "F6.0", "F3.0", "F2.0", "F1.0", "F2.1",
                "F3.1", "F5.4", "F6.5", "F10.5", "F6.3", "F11.1", "F20.0", "F30.15", "F3.3"]
E_EDGE_DESCS = ["E12.5", "E14.7", "E10.4", "E13.5", "E15.8", "E15.9", "E12.4", "E11.4",
                "E13.7", "E10.5", "E9.4", "E8.1", "E7.1", "E6.1", "E5.1", "E20.12", "E25.17",
                "E10.3", "E9.2", "E11.5", "E30.20"]
REAL_EDGE = [
    0.0, -0.0, 0.001, -0.001, 0.004, -0.004, 0.005, -0.005, 0.0049, 0.0051, 0.125, -0.125,
    0.375, 0.625, 0.875, 2.5, 3.5, -2.5, -3.5, 0.5, -0.5, 1.5, 9.5, 10.5, 0.05, 0.15, 0.25,
    0.35, 0.45, 1.0, -1.0, 9.999, 9.9999, 99.995, 999.5, 9999.5, 99999.5, 1e5, 123456.789,
    1e7, 1e9, 1e10, 1e15, 1e20, 1e25, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, -2 / 3, 100.0, 1000.0,
    0.95, 0.995, 9.95, 0.0625, 0.03125, 0.09375, 1e-5, 1e-10, 1e-30, -1e-30, 7.0, 12.0,
    3.14159265358979, 2.718281828459045, 6.02214076e23, 1.602176634e-19, 0.999999, 0.9999999,
    99.999999, 5e-7, 4.5, 5.5, 1234.5, 0.0005, 0.00049, 1.125, 1.0625,
]
REAL_EDGE_F32 = [F32_MAX, -F32_MAX, 1.1754943508222875e-38, 1.401298464324817e-45,
                 -1.401298464324817e-45, 1e-40, 3e38, 1e38, 1e-38, 1e-39, 2 ** 24 + 0.0,
                 16777217.0, 1e-44]
REAL_EDGE_F64 = [1e-119, 1e-100, 1e-99, 9.99999e-100, 1e99, 9.9999999e99, 1e100, 1e-101,
                 1.5e123, 1e300, -1e300, F64_MAX, -F64_MAX, 5e-324, 2.2250738585072014e-308,
                 1e-310, 1e-320, 1e308, 0.1 + 0.2, 2 ** 53 + 0.0, 1e22, 1e23, 1e-308,
                 9.999999999999999e22, 1.0000000000000002, 0.30000000000000004]
INT_EDGE = [0, -1, 1, 9, 10, -9, -10, 99, 100, -99, 999, 12345, -12345, 99999, 100000, -9999,
            2147483647, -2147483648, 1000000000, -999999999, -1000000000, 123456789, 42]


def chunks(seq, n):
    return [seq[i:i + n] for i in range(0, len(seq), n)]


def rand_layout(rng, depth=0, for_input=False, nparts=None):
    """A random layout body (without the outer parens)."""
    parts = []
    n = nparts or rng.randint(1, 6)
    for _ in range(n):
        c = rng.random()
        rep = "" if rng.random() < 0.6 else str(rng.randint(1, 5))
        if c < 0.18:
            parts.append(f"{rep}I{rng.randint(1, 12)}")
        elif c < 0.36:
            w = rng.randint(1, 20)
            d = rng.randint(0, min(w, 10))
            parts.append(f"{rep}F{w}.{d}")
        elif c < 0.52:
            d = rng.randint(1, 10)
            w = d + rng.choice([3, 4, 5, 6, 6, 7, 7, 8, 10])
            parts.append(f"{rep}E{w}.{d}")
        elif c < 0.64:
            parts.append(f"{rep}A{rng.randint(1, 30)}" if rng.random() < 0.75 else f"{rep}A")
        elif c < 0.72:
            parts.append(f"{rng.randint(1, 8)}X")
        elif c < 0.8 and not for_input:
            t = rand_text(rng, rng.randint(0, 8), TEXT_CHARS.replace("\"", ""))
            if rng.random() < 0.75:
                lit = "'" + t.replace("'", "''") + "'"
            else:
                lit = '"' + t.replace('"', '""') + '"'
            if rng.random() < 0.15:
                lit = f"{rng.randint(2, 12)}({lit})"
            parts.append(lit)
        elif c < 0.86:
            parts.append("/")
        elif depth < 2:
            inner = rand_layout(rng, depth + 1, for_input, rng.randint(1, 3))
            parts.append(f"{rng.randint(1, 4) if rng.random() < 0.7 else ''}({inner})")
        else:
            parts.append(f"I{rng.randint(1, 8)}")
    return ",".join(parts)


def gen_write_cases(rng):
    cases = []

    def add(layout, items):
        cases.append((layout, items))

    # Edge values, one record per value (reversion over a single descriptor).
    edge = {"r": REAL_EDGE + REAL_EDGE_F32, "d": REAL_EDGE + REAL_EDGE_F64}
    for desc in F_EDGE_DESCS + E_EDGE_DESCS:
        for kind in "rd":
            vals = [real_bits(v, kind) for v in edge[kind]]
            for ch in chunks(vals, 8):
                add(f"({desc})", [(kind, b) for b in ch])
    for w in range(1, 13):
        for ch in chunks(INT_EDGE, 12):
            add(f"(I{w})", [("i", v) for v in ch])
    # Aw against the variable length.
    for w in [1, 3, 5, 8, 12, 24]:
        for n in sorted({1, 2, w - 1, w, w + 1, w + 7}):
            if n >= 1:
                add(f"(A{w})", [("a", rand_text(rng, n)) for _ in range(3)])
        add(f"(1X,A{w},'|')", [("a", rand_text(rng, rng.randint(1, 2 * w))) for _ in range(2)])
    for n in [1, 5, 17, 80]:
        add("(A)", [("a", rand_text(rng, n))])
        add("(2A,'|')", [("a", rand_text(rng, n)), ("a", rand_text(rng, 3))])
    add("(A,A)", [("a", "  lead"), ("a", "trail  ")])
    # Trailing X, slashes and literals with no items.
    for lay in ["(I3,5X)", "(I3,5X,'|')", "(5X)", "(5X,'a')", "('a',5X)", "(/)", "(//)", "()",
                "('')", "(3(/))", "('a'/'b')", "(2/'x')", "(' '//' ')", "('x',3X,/,2X,'y')",
                "(\"dq\"\"s\",'sq''s')", "(60('_'))", "(2(3('ab'),'|'))", "('  ',2X)"]:
        add(lay, [])
    add("(I3,5X)", [("i", 1)])
    add("(I3,5X)", [("i", 1), ("i", 2)])
    add("(I3,5X,'|')", [("i", 7)])
    add("(I3,2X,/)", [("i", 3), ("i", 4)])

    # The program's own layouts with various item counts.
    for lay in PROGRAM_LAYOUTS:
        n1 = first_pass_count(lay)
        counts = {0, n1, max(0, n1 - 1), n1 + 1, 2 * n1 + 3}
        if n1 > 30:
            counts = {0, 1, 7, n1} if n1 <= 300 else {0, 1, 9, 30, n1}
        if n1 > 0:
            counts |= {rng.randint(1, n1), rng.randint(1, min(3 * n1, 40))}
        for n in sorted(counts):
            if n > 0 and n1 == 0:
                continue
            for model in (True, False):
                if n == 0 and not model:
                    continue
                if n > 300 and not model:
                    continue
                add(lay, items_for(rng, lay, n, model))
    # Multi-line rows: reversion over arrays.
    for lay, n in [("(7E12.5)", 10), ("(10E10.4)", 23), ("(7F11.6)", 15), ("(10F10.4)", 25),
                   ("(7E14.7)", 14), ("(80I3)", 200), ("(7f11.0)", 8), ("(6F10.0)", 13)]:
        for model in (True, False):
            add(lay, items_for(rng, lay, n, model))

    # Random compositions.
    for _ in range(1500):
        lay = "(" + rand_layout(rng) + ")"
        top = parse_layout(lay)
        if not has_data(top):
            add(lay, [])
            continue
        n1 = first_pass_count(lay)
        c = rng.random()
        if c < 0.45:
            n = n1
        elif c < 0.65:
            n = rng.randint(0, max(0, n1 - 1))
        else:
            n = n1 + rng.randint(1, 2 * n1 + 4)
        n = min(n, 60)
        add(lay, items_for(rng, lay, n, model=rng.random() < 0.3))
    # Ordinary model values through common row layouts.
    for _ in range(300):
        lay = rng.choice(["(7E12.5)", "(10E10.4)", "(7F11.6)", "(10F10.4)", "(6F10.0)",
                          "(7E14.7)", "(10F10.3)", "(5E15.7)", "(8F10.2)", "(4F16.10)"])
        add(lay, items_for(rng, lay, rng.randint(1, 25), model=True))
    # IDs and labels as the program prints them: a text's length is its
    # variable's declared length, trailing blanks included (a 12-character ID
    # under A20 comes after 8 blanks; in a 20-character variable it does not).
    # Kept last so the cases above keep their numbers.
    id12, pid12 = "WD01000".ljust(12), "01070P002".ljust(12)
    for lay, texts in [
        ("(A20)", [id12]), ("(A20)", ["WD01000".ljust(20)]), ("(A12)", [id12]), ("(A8)", [id12]),
        ("(A5)", [pid12]), ("(A)", [id12]), ("(1X,A20,'|')", [pid12]), ("(5X,2A12,'|')", [id12, pid12]),
        ("(5X,A31,'|')", ["Sagebrush North".ljust(20)]), ("(A10,'|')", ["Sagebrush North".ljust(20)]),
        ("(A10,'|')", ["NOPRINT  "]), ("(1X,A24)", ["Cu Data"]),
        ("(1X,A24)", ["Surface Water Return to Ground Water Data"]),
        ("('    File name: ',A256)", ["N/A, in skipn"]), ("(A3,'|',A4,'|')", ["  ab", "xy"]),
        ("(A20,'|')", [" " * 12]), ("(2A8,'|')", ["Ag_Pump ", "Ag_Pump"]),
    ]:
        add(lay, [("a", t) for t in texts])
    return cases


# ---------------------------------------------------------------------------
# Input records


def place(rng, s, w):
    """Puts s into a field of width w: mostly right-justified."""
    if len(s) >= w:
        return s[:w]
    pad = w - len(s)
    c = rng.random()
    if c < 0.7:
        left = pad
    elif c < 0.85:
        left = 0
    else:
        left = rng.randint(0, pad)
    return " " * left + s + " " * (pad - left)


def int_field(rng, w):
    c = rng.random()
    if c < 0.06:
        return " " * w
    for _ in range(20):
        v = rand_int(rng, w)
        s = str(v)
        if rng.random() < 0.1 and v >= 0:
            s = "+" + s
        if rng.random() < 0.1 and len(s) < w:
            i = rng.randint(1, len(s))
            s = s[:i] + " " * rng.randint(1, w - len(s)) + s[i:]
        if len(s) <= w:
            return place(rng, s, w)
    return place(rng, "0", w)


def fmt_real_text(rng, x, w):
    """Some text a person or a program could have written for x."""
    c = rng.random()
    if c < 0.3:
        s = f"{x:.{rng.randint(0, 8)}f}"
    elif c < 0.55:
        s = f"{x:.{rng.randint(0, 8)}E}"
        s = s.replace("E", rng.choice(["E", "e", "D", "d", "E", "E"]))
        if rng.random() < 0.2:
            s = s.replace("E+0", "E").replace("E-0", "E-")
        elif rng.random() < 0.15:
            m, e = s.replace("e", "E").replace("D", "E").replace("d", "E").split("E")
            s = m + e  # exponent with only its sign
    elif c < 0.7:
        s = repr(x)
    elif c < 0.8 and abs(x) < 1e30:
        s = str(int(round(x)))
    else:
        s = f"{x:.{rng.randint(0, 6)}f}"
        if s.startswith("0."):
            s = s[1:]
        elif s.startswith("-0."):
            s = "-" + s[2:]
    if rng.random() < 0.05 and "." in s and len(s) < w:
        i = rng.randint(0, len(s))
        s = s[:i] + " " + s[i:]
    if rng.random() < 0.05 and not s.startswith("-"):
        s = "+" + s
    return s


def real_field(rng, w, kind):
    if rng.random() < 0.05:
        return " " * w
    for _ in range(40):
        c = rng.random()
        if c < 0.5:
            x = rand_model_value(rng)
        elif c < 0.8:
            x = rand_sign(rng) * 10 ** rng.uniform(-6, 8)
        elif kind == "r":
            x = rand_sign(rng) * 10 ** rng.uniform(-40, 38)
        else:
            x = rand_sign(rng) * 10 ** rng.uniform(-300, 300)
        s = fmt_real_text(rng, x, w)
        if len(s) <= w:
            return place(rng, s, w)
    return place(rng, "1.", w)


def bad_field(rng, w, kind):
    """A malformed or unusual numeric field (some are accepted by gfortran)."""
    choices = {
        "i": ["1.5", "x", "1e3", "12a", "--1", "#", "1-", "+-3", "0x1F", "1,2"],
        "r": ["1.2.3", "abc", "1.5E", "1.5E+", "--1", "1.5x", "E5", "1,5", "#1", "1.5E3.2"],
    }["i" if kind == "i" else "r"]
    s = rng.choice(choices)
    return place(rng, s, w) if len(s) <= w else None


def sim_read_records(rng, layout, kinds, field_gen):
    """Records for a read of `kinds` with `layout`, one field per descriptor."""
    top = parse_layout(layout)
    records = [""]
    k = 0
    if not kinds or not has_data(top):
        return records
    for ev, node in events(top):
        if ev == "data":
            if k == len(kinds):
                break
            records[-1] += field_gen(node, kinds[k])
            k += 1
        elif ev == "X":
            records[-1] += "".join(rng.choice("0123456789abcXYZ -+.") for _ in range(node))
        elif ev in ("/", "revert"):
            if ev == "revert" and k == len(kinds):
                break
            records.append("")
    return records


def kinds_for(rng, layout, n):
    out = []
    for node in data_slots(layout, n):
        if node.kind == "I":
            out.append(("i",))
        elif node.kind in "FE":
            out.append((rng.choice("rd"),))
        else:
            w = node.w if node.w is not None else rng.randint(1, 20)
            c = rng.random()
            if c < 0.5:
                L = w
            elif c < 0.75:
                L = rng.randint(1, max(1, w - 1))
            else:
                L = w + rng.randint(1, 10)
            out.append(("a", L))
    return out


def gen_read_cases(rng):
    cases = []

    def add(layout, records, kinds, crlf=False):
        if crlf:
            records = [r + "\r" for r in records]
        cases.append((layout, list(records), list(kinds)))

    tail = ["next record", "  42  more", ""]

    # I fields.
    i_texts = [
        ("I5", "   12"), ("I5", "12   "), ("I5", " 1 2 "), ("I10", "  1 2     "), ("I5", "     "),
        ("I5", "-  12"), ("I5", "+12"), ("I5", "  -0 "), ("I5", "12345"), ("I5", "123456"),
        ("I5", "1.5"), ("I5", "  abc"), ("I5", "1e3"), ("I5", "  - "), ("I5", "  + "), ("I5", "1-2"),
        ("I10", "2147483647"), ("I11", "-2147483648"), ("I10", "2147483648"), ("I11", "-2147483649"),
        ("I12", "99999999999"), ("I3", "  7"), ("I3", "7"), ("I3", ""), ("I1", "9"), ("I1", "-"),
        ("I4", "\t12"), ("I4", "1\t2"), ("I5", "00012"), ("I5", "-0012"), ("I2", "-1"), ("I8", "   +   5"),
        ("I5", " 12 ,"), ("I5", "1,2"), ("I5", "#12"), ("I6", " 1 2 3"), ("I5", "  12x"),
    ]
    for desc, text in i_texts:
        add(f"({desc})", [text] + tail[:1], [("i",)])
    # F and E fields into both kinds.
    r_texts = [
        ("F10.2", "12345"), ("F10.2", "    12345"), ("F10.2", "12345     "), ("F10.2", " 1 2 3 4 5"),
        ("F10.2", "123.45"), ("F10.2", "1.5E3"), ("F10.2", "1.5D3"), ("F10.2", "1.5e-3"),
        ("F10.2", "1.5+3"), ("F10.2", "1.5-3"), ("F10.2", "15E2"), ("F10.2", "15-2"),
        ("F10.2", "-.5"), ("F10.2", "."), ("F10.2", "-"), ("F10.2", "+"), ("F10.2", "1.2.3"),
        ("F10.2", "E5"), ("F10.2", "1 . 5"), ("F10.2", "          "), ("F10.2", "1.5E"),
        ("F10.2", "1.5E+"), ("F10.2", "abc"), ("F10.2", "1,5"), ("F10.0", "12345"),
        ("F10.0", "1.5d+02"), ("F10.4", "1"), ("F10.4", "-1"), ("F5.0", "   2."),
        ("F5.0", "-0."), ("F5.0", "-0"), ("F4.1", "1234"), ("F4.1", "-123"), ("F8.3", "  .00001"),
        ("F10.2", "1.5q3"), ("F10.2", "1.5E 3"), ("F10.2", "1.5E3 "), ("F10.2", "+1.5E+03"),
        ("F10.2", "1.5e+3"), ("F10.2", "1.5 E3"), ("E12.5", "  1.23456E+02"[:12]),
        ("E12.5", " 0.12346E+03"), ("E12.5", "12345"), ("E12.5", "-.25E+01"), ("E10.4", "-.2500E+01"),
        ("E12.5", " 0.10000-119"), ("E12.5", " 0.10000+119"), ("E15.8", "3.14159265358979"),
        ("E15.8", "  0.31415927E+01"), ("F20.10", "0.1000000000000000055511151231257827"[:20]),
        ("F30.0", "123456789012345678901234567890"), ("F10.2", "3.4028235E38"),
        ("F10.2", "3.5E38"), ("F10.2", "-3.5E38"), ("F10.2", "1e-39"), ("F10.2", "1e-46"),
        ("F10.2", "1e50"), ("F10.2", "-1e50"), ("F10.2", "1e308"), ("F10.2", "2e308"),
        ("F10.2", "1e-320"), ("F10.2", "1e-400"), ("F10.2", "inf"), ("F10.2", "-Infinity"),
        ("F10.2", "nan"), ("F10.2", "NaN"), ("F10.2", "+inf"), ("F10.2", "infinite"),
        ("F10.2", "0x1p3"), ("F10.2", "1.5e3x"), ("F3.1", "  -"), ("F6.2", "\t1.5"),
        ("F10.2", "1.5E3000"), ("F10.2", "1.5E-3000"), ("F10.3", "  .125"), ("F10.2", "0.125E1"),
        ("F10.2", "-0"), ("F10.2", "-0.0E0"), ("F1.0", "7"), ("F1.0", "."), ("F2.1", "55"),
        ("F10.2", "16777217"), ("F25.2", "9007199254740993"), ("F10.2", "1.00000005"),
        ("F12.2", "1.0000000596"),
    ]
    for desc, text in r_texts:
        for kind in "rd":
            add(f"({desc})", [text, "tail"], [(kind,)])
    # A fields against the variable length.
    for w in [1, 4, 8, 12]:
        for L in sorted({1, w - 2, w - 1, w, w + 1, w + 5}):
            if L < 1:
                continue
            text = rand_text(rng, w + 3, PRINTABLE)
            add(f"(A{w})", [text], [("a", L)])
            add(f"(A{w})", [text[: max(0, w - 2)]], [("a", L)])  # short record
        add("(A)", [rand_text(rng, w + 4, PRINTABLE)], [("a", w)])
        add("(A)", [rand_text(rng, max(0, w - 1), PRINTABLE)], [("a", w)])
    add("(A)", [""], [("a", 5)])
    add("(A5)", ["  a b c  "], [("a", 5)])
    add("(A,A)", ["abcdefgh"], [("a", 3), ("a", 4)])
    add("(A3,2X,A3)", ["abc  def"], [("a", 3), ("a", 3)])
    add("(A3,2X,A3)", ["abcXXdef"], [("a", 3), ("a", 3)])
    add("(A8)", ["tab\there"], [("a", 8)])

    # Structure: slashes, empty layouts, X, reversion, end of file, CRLF.
    S = [
        ("()", ["first", "second"], []),
        ("()", [], []),
        ("(/)", ["first", "second", "third"], []),
        ("(I5,/,I5)", ["    1", "    2", "    3"], [("i",), ("i",)]),
        ("(I5/I5)", ["    1", "    2", "    3"], [("i",), ("i",)]),
        ("(I5,//,I5)", ["    1", "    2", "    3", "    4"], [("i",), ("i",)]),
        ("(I5,/)", ["    1", "    2", "    3"], [("i",)]),
        ("(I5,/)", ["    1"], [("i",)]),
        ("(/,I5)", ["    1", "    2", "    3"], [("i",)]),
        ("(I5,/,I5)", ["    1", "    2", "    3"], [("i",)]),
        ("(I5,5X,I5)", ["    1xxxxx    2"], [("i",), ("i",)]),
        ("(5X,I5)", ["abcde   12"], [("i",)]),
        ("(5X,I5)", ["abc"], [("i",)]),
        ("(10X,A)", ["short"], [("a", 4)]),
        ("(3I5)", ["    1    2    3    4", "    5    6    7"], [("i",)] * 5),
        ("(3I5)", ["    1    2    3"], [("i",)] * 4),
        ("(3I5)", ["    1    2"], [("i",)] * 3),
        ("(3I5)", ["    1    2    3"], [("i",)] * 2),
        ("(I5)", [], [("i",)]),
        ("(A)", [], [("a", 3)]),
        ("(F10.2)", [], [("r",)]),
        ("(I5)", [""], [("i",)]),
        ("(I5)", ["", ""], [("i",), ("i",)]),
        ("(2I5)", ["    1"], [("i",), ("i",)]),
        ("(I5,2(I3,F5.1))", ["    1  2  1.5  3  2.5", "  4  3.5", "  5  4.5  6  5.5"], [("i",), ("i",), ("r",), ("i",), ("d",), ("i",), ("r",), ("i",), ("r",)]),
        ("(I5,2(I3,F5.1))", ["    1  2  1.5  3  2.5", "  4  3.5", "  5  4.5  6  5.5"], [("i",), ("i",), ("r",), ("i",), ("d",), ("i",), ("r",)]),
        ("(A4,(2I3))", ["name  1  2", "  3  4", "  5"], [("a", 4)] + [("i",)] * 5),
        ("(2(I3),I4)", ["  1  2   3", "  4  5   6"], [("i",)] * 6),
        ("(I3,2(/,I3))", ["  1", "  2", "  3", "  4", "  5"], [("i",)] * 5),
        ("(7F10.3)", ["   1.000   2.000", "x"], [("r",)] * 2),
        ("(2I5,/,A10)", ["    1    2", "title text extra"], [("i",), ("i",), ("a", 10)]),
        ("(2I10,/,A10)", ["         1         2 junk", "abcdefghijklmn"], [("i",), ("i",), ("a", 12)]),
    ]
    for lay, recs, kinds in S:
        add(lay, recs, kinds)
        if recs:
            add(lay, recs, kinds, crlf=True)
            add(lay, recs + ["after"], kinds)

    # The program's input-side layouts (no literals) with records like it writes.
    in_layouts = [l for l in PROGRAM_LAYOUTS if "'" not in l and '"' not in l]
    in_layouts += ["(20I4)", "(10F8.3)", "(I10,F10.0,I10)", "(3I10,3F10.0)", "(A10,I10)",
                   "(8F10.0)", "(10I10)", "(4X,3F10.2)", "(A80)", "(A200)", "(I10,A)"]

    def field(bad_at):
        def gen(node, kind):
            w = node.w if node.w is not None else kind[1]
            if bad_at[0] == 0:
                bad_at[0] = -1
                s = bad_field(rng, w, kind[0])
                if s is not None:
                    return s
            bad_at[0] -= 1
            if kind[0] == "i":
                return int_field(rng, w)
            if kind[0] in "rd":
                return real_field(rng, w, kind[0])
            return rand_text(rng, w, PRINTABLE)
        return gen

    def random_read_case(lay, n):
        kinds = kinds_for(rng, lay, n)
        bad = [rng.randint(0, max(0, len(kinds) - 1))] if rng.random() < 0.12 else [-1]
        recs = sim_read_records(rng, lay, kinds, field(bad))
        c = rng.random()
        if c < 0.1 and recs and recs[-1]:
            recs[-1] = recs[-1][: rng.randint(0, len(recs[-1]) - 1)].rstrip(" ") if rng.random() < 0.5 else recs[-1][: rng.randint(0, len(recs[-1]) - 1)]
        elif c < 0.15 and len(recs) > 1:
            recs = recs[: rng.randint(0, len(recs) - 1)]
        elif c < 0.25:
            recs[-1] += rand_text(rng, rng.randint(1, 20), PRINTABLE)
        if rng.random() < 0.3:
            recs = recs + [rand_text(rng, rng.randint(0, 20), PRINTABLE) for _ in range(rng.randint(1, 2))]
        add(lay, recs, kinds, crlf=rng.random() < 0.05)

    for lay in in_layouts:
        n1 = first_pass_count(lay)
        counts = [n1, max(1, n1 - 2), n1 + 3, rng.randint(1, max(1, n1))]
        if n1 > 40:
            counts = [1, 5, 12] + ([n1] if n1 <= 300 else [])
        for n in counts:
            for _ in range(3):
                random_read_case(lay, n)
    # Random compositions.
    for _ in range(1500):
        lay = "(" + rand_layout(rng, for_input=True) + ")"
        if not has_data(parse_layout(lay)):
            add(lay, [rand_text(rng, 5, PRINTABLE) for _ in range(rng.randint(0, 4))], [])
            continue
        n1 = first_pass_count(lay)
        c = rng.random()
        n = n1 if c < 0.5 else (rng.randint(1, n1) if c < 0.7 else n1 + rng.randint(1, 2 * n1 + 3))
        random_read_case(lay, min(n, 40))
    return cases


# ---------------------------------------------------------------------------
# List-directed input


def free_token(rng, kind, allow_bad):
    k = kind[0]
    if allow_bad and rng.random() < 0.5:
        if k == "i":
            return rng.choice(["1.5", "x", "#", "1e3", "12a", "--1", "+", "0x10", "1.", "2147483648", "-2147483649", "99999999999"])
        if k in "rd":
            return rng.choice(["abc", "1.2.3", "1.5E", "1.5x", "#1", "--1", "1.5E3.2", ".", "e5", "1d", "inf", "nan",
                               "-Infinity", "1e50" if k == "r" else "1e400", "-1e39" if k == "r" else "-2e308", "NaN(1)"])
        return rng.choice(["'unterminated", "\"half"])
    if k == "i":
        v = rand_int(rng)
        s = str(v)
        if v > 0 and rng.random() < 0.1:
            s = "+" + s
        return s
    if k in "rd":
        c = rng.random()
        if c < 0.15:
            return str(rand_int(rng))
        if c < 0.5:
            x = rand_model_value(rng)
        elif k == "r":
            x = rand_sign(rng) * 10 ** rng.uniform(-40, 38)
        else:
            x = rand_sign(rng) * 10 ** rng.uniform(-310, 308)
        s = fmt_real_text(rng, x, 40)
        return s.replace(" ", "")
    # characters
    L = kind[1]
    n = rng.choice([L, L, max(0, L - 2), L + 3, rng.randint(0, L + 5)])
    c = rng.random()
    if c < 0.45:
        q = rng.choice("'\"")
        body = rand_text(rng, n, "abcdefXYZ0123 ,/;:.-_" + q)
        return q + body.replace(q, q + q) + q
    if c < 0.9:
        body = "".join(rng.choice("abcdefXYZ0123.-_:") for _ in range(max(1, n)))
        return body
    return rng.choice(["it's", "a'b", "a\"b", "x*y", "2*abc", "3*", "abc'"])


def free_records(rng, kinds, slash_at=None, bad_at=None, null_prob=0.06, rep_prob=0.08):
    """Free-format text for the items: tokens, separators, repeats, nulls."""
    toks = []  # list of (text) tokens; None marks a record break
    i = 0
    while i < len(kinds):
        if slash_at is not None and i == slash_at:
            toks.append("/")
            break
        c = rng.random()
        if c < null_prob:
            toks.append("")  # null between commas
            i += 1
            continue
        if c < null_prob + rep_prob:
            # r*v or r* over a run of the same kind
            j = i
            while j < len(kinds) and kinds[j] == kinds[i] and (slash_at is None or j < slash_at):
                j += 1
            r = rng.randint(1, j - i)
            if rng.random() < 0.3:
                toks.append(f"{r}*")
            else:
                toks.append(f"{r}*" + free_token(rng, kinds[i], False))
            i += r
            continue
        toks.append(free_token(rng, kinds[i], bad_at == i))
        i += 1
    # One separator between neighbouring values; a null value is empty text
    # between commas, so the separators around it are commas on one record.
    out = ""
    recs = []
    prev_null = False
    for n, t in enumerate(toks):
        null = t == ""
        if n > 0:
            sep = rng.random()
            if null or prev_null:
                out += rng.choice([",", " ,", ", ", " , "])
            elif sep < 0.55:
                out += rng.choice([" ", "  ", "   "])
            elif sep < 0.8:
                out += rng.choice([",", ", ", " , ", " ,"])
            elif sep < 0.87:
                out += rng.choice(["\t", " \t", "\t,"])
            else:
                recs.append(out)
                out = rng.choice(["", " ", "  "])
                if rng.random() < 0.15:
                    recs.append(rng.choice(["", "   "]))
        elif null:
            out += rng.choice(["", " "])
        out += t
        prev_null = null
    if rng.random() < 0.4:
        out += rng.choice([" ", " rest of the record", ", 9 9 9", " / comment", "  7*1"])
    recs.append(out)
    return recs


def gen_free_cases(rng):
    cases = []

    def add(records, kinds, crlf=False):
        if crlf:
            records = [r + "\r" for r in records]
        cases.append(("*", list(records), list(kinds)))

    I, R, D = ("i",), ("r",), ("d",)

    def A(n):
        return ("a", n)

    fixed = [
        (["1 2 3"], [I, I, I]), (["1,2,3"], [I, I, I]), (["1, 2 ,3"], [I, I, I]),
        (["1\t2\t3"], [I, I, I]), (["1", "2", "3"], [I, I, I]), (["1 2", "3 4"], [I, I, I]),
        (["3*7"], [I, I, I]), (["2*7 8"], [I, I, I]), (["3*"], [I, I, I]), (["2* 5"], [I, I, I]),
        (["1,,3"], [I, I, I]), ([",2,3"], [I, I, I]), (["1,2,"], [I, I, I]), (["1,2,,"], [I, I, I]),
        (["1 /"], [I, I, I]), (["1/"], [I, I, I]), (["/"], [I, I]), (["1 2 / 3"], [I, I, I]),
        (["1, /"], [I, I]), ([], [I]), ([""], [I]), (["", "  ", "5"], [I]), (["   "], [I]),
        (["1 2"], [I, I, I]), (["1", ""], [I, I]), (["1.5"], [I]), (["x"], [I]), (["#"], [I]),
        (["1e3"], [I]), (["12a"], [I]), (["+5"], [I]), (["-0"], [I]), (["2147483647"], [I]),
        (["-2147483648"], [I]), (["2147483648"], [I]), (["1 2 3 4 5", "6"], [I, I]),
        (["5"], [R]), (["5"], [D]), (["-5"], [R]), (["1.5e3"], [R]), (["1.5d3"], [D]),
        (["1.5E-3"], [D]), (["1.5+3"], [R]), (["1.5-3"], [D]), ([".5"], [R]), (["5."], [R]),
        (["-.5e-2"], [D]), (["1e50"], [R]), (["1e50"], [D]), (["1e400"], [D]), (["-1e39"], [R]),
        (["1e-50"], [R]), (["1e-400"], [D]), (["inf"], [R]), (["-Infinity"], [D]), (["nan"], [R]),
        (["NaN"], [D]), (["abc"], [R]), (["1.2.3"], [D]), (["1.5E"], [R]), ([","], [R]),
        (["0.1"], [R]), (["0.1"], [D]), (["3.4028235e38"], [R]), (["3.4028236e38"], [R]),
        (["1.7976931348623157e308"], [D]), (["4.9e-324"], [D]), (["1.4e-45"], [R]),
        (["'abc'"], [A(5)]), (["\"abc\""], [A(5)]), (["'it''s'"], [A(6)]), (["\"say \"\"hi\"\"\""], [A(10)]),
        (["'a,b c/d'"], [A(8)]), (["abc def"], [A(5), A(5)]), (["abc,def"], [A(5), A(5)]),
        (["abc/def"], [A(5), A(5)]), (["'abcdefgh'"], [A(3)]), (["abcdefgh"], [A(3)]),
        (["'ab'"], [A(1)]), (["''"], [A(3)]), (["' '"], [A(3)]), (["'a", "b'"], [A(5)]),
        (["'unterminated"], [A(5)]), (["2*'ab'"], [A(3), A(3)]), (["2*ab"], [A(3), A(3)]),
        (["it's"], [A(5)]), (["a\"b"], [A(5)]), (["x*y"], [A(5)]), (["3*"], [A(2), A(2), A(2)]),
        (["name 5 2.5"], [A(4), I, R]), (["'name' 5,2.5 1.5d0"], [A(4), I, R, D]),
        (["inf"], [R, R]), (["nan,"], [D, D]), (["  7  "], [I]), (["7 rest ignored"], [I]), (["7", "next"], [I]), (["7,", "next"], [I]),
        (["7 8", "next"], [I]), (["1", "", "2"], [I, I]), (["1,", "2"], [I, I]), (["1 ,", ",2"], [I, I, I]),
        (["1, ,3"], [I, I, I]), (["1 , , 3"], [I, I, I]), (["4*1.5"], [R, R, D, D]),
        (["2*1 2*2.5"], [I, I, R, R]), (["1 2 3"], [R, D, I]), (["1*5"], [I]), (["0*5"], [I]),
        (["-2*5"], [I]), (["2*"], [R, R]), (["2 *5"], [I, I]), (["2* 5"], [I, I]), (["1\t,2"], [I, I]),
        (["\t1"], [I]), (["1;2"], [I, I]), (["(1.0,2.0)"], [R]), ([".true."], [I]), (["T"], [R]),
        (["1/2"], [I, I]), (["1 /2"], [I, I]), (["5 'quoted'"], [I, A(8)]), (["'a''b' 'c'"], [A(3), A(3)]),
        (["\"a'b\" 'c\"d'"], [A(3), A(3)]), (["abc"], [A(1)]),
        (["1 2 3 /"], [I, I, I]), (["abc;def"], [A(4), A(4)]), (["'a;b' c"], [A(3), A(3)]),
        (["1.5;2.5"], [R, D]), (["1 ;2"], [I, I]), (["1;;2"], [I, I, I]),
        (["1" + "0" * 60], [D]), (["-" + "9" * 200 + ".5"], [D]), (["0." + "0" * 80 + "1"], [R]),
        (["", ",5"], [I, I]), (["  ", ", ,7"], [I, I, I]), (["1", ",2"], [I, I]), (["1,", ",2"], [I, I, I]),
        (["2*1.5"], [R, D]), (["2*1"], [I, R]), (["2*'ab'"], [A(2), A(3)]),
        (["'abc"], [A(3)]), (["'abc", "def'"], [A(8)]), (["nan 1"], [R, I]), (["1 inf"], [I, D]), (["1 2 3,"], [I, I, I]), (["1 2 3", "/"], [I, I, I, I]),
        (["  ", "", "1 2"], [I, I]), (["1", "2", "", "3"], [I, I, I]),
    ]
    for recs, kinds in fixed:
        add(recs, kinds)
        if recs and len(cases) % 3 == 0:
            add(recs + ["after"], kinds, crlf=True)

    kinds_pool = [I, R, D, A(1), A(4), A(8), A(12)]
    for _ in range(1500):
        n = rng.randint(1, 12)
        c = rng.random()
        if c < 0.4:
            kinds = [rng.choice([I, R, D])] * n
        elif c < 0.6:
            kinds = [rng.choice(kinds_pool) for _ in range(n)]
        else:
            kinds = [rng.choice([I, R, D, A(rng.randint(1, 16))]) for _ in range(n)]
        slash_at = rng.randint(0, n - 1) if rng.random() < 0.08 else None
        bad_at = rng.randint(0, n - 1) if rng.random() < 0.1 else None
        recs = free_records(rng, kinds, slash_at, bad_at)
        c = rng.random()
        if c < 0.06:
            # end of file in the middle of the list
            recs = recs[:-1] if len(recs) > 1 else [recs[0][: len(recs[0]) // 2]]
        if rng.random() < 0.25:
            recs = recs + [rand_text(rng, rng.randint(0, 15), "0123456789 ,abc") for _ in range(rng.randint(1, 2))]
        if rng.random() < 0.1:
            recs = [rng.choice(["", "  "])] + recs
        add(recs, kinds, crlf=rng.random() < 0.04)
    return cases


# ---------------------------------------------------------------------------
# Fortran


def decls(kinds_list):
    """Declarations for items: counts per kind and one variable per character item."""
    ni = sum(1 for k in kinds_list if k[0] == "i")
    nr = sum(1 for k in kinds_list if k[0] == "r")
    nd = sum(1 for k in kinds_list if k[0] == "d")
    lines = []
    if ni:
        lines.append(f"  integer(4) :: iv({ni})")
    if nr:
        lines.append(f"  real(4) :: rv({nr})")
    if nd:
        lines.append(f"  real(8) :: dv({nd})")
    refs = []  # Fortran item text for each item, runs merged afterwards
    cnt = {"i": 0, "r": 0, "d": 0, "a": 0}
    for k in kinds_list:
        cnt[k[0]] += 1
        if k[0] == "a":
            lines.append(f"  character(len={k[1]}) :: c{cnt['a']}")
        refs.append((k[0], cnt[k[0]]))
    return lines, refs, (ni, nr, nd)


def item_list(refs):
    out = []
    i = 0
    while i < len(refs):
        k, n = refs[i]
        if k == "a":
            out.append(f"c{n}")
            i += 1
            continue
        j = i
        while j + 1 < len(refs) and refs[j + 1][0] == k:
            j += 1
        arr = {"i": "iv", "r": "rv", "d": "dv"}[k]
        if j == i:
            out.append(f"{arr}({n})")
        else:
            out.append(f"({arr}(k),k={n},{refs[j][1]})")
        i = j + 1
    return ", ".join(out)


def write_sub(num, layout, items):
    kinds = [("a", len(v)) if k == "a" else (k,) for k, v in items]
    lines, refs, (ni, nr, nd) = decls(kinds)
    body = [f"subroutine w{num}(u)", "  implicit none", "  integer, intent(in) :: u", "  integer :: ios, k"]
    body += lines
    iv = [v for k, v in items if k == "i"]
    rb = [signed32(v) for k, v in items if k == "r"]
    db = [signed64(v) for k, v in items if k == "d"]
    if ni:
        body.append(f"  integer(4), parameter :: ii({ni}) = [{', '.join(f_int4(v) for v in iv)}]")
    if nr:
        body.append(f"  integer(4), parameter :: rb({nr}) = [{', '.join(f_int4(v) for v in rb)}]")
    if nd:
        body.append(f"  integer(8), parameter :: db({nd}) = [{', '.join(f_int8(v) for v in db)}]")
    # executable statements after all declarations
    execs = []
    if ni:
        execs.append("  iv = ii")
    if nr:
        execs.append("  rv = transfer(rb, rv)")
    if nd:
        execs.append("  dv = transfer(db, dv)")
    ca = 0
    for k, v in items:
        if k == "a":
            ca += 1
            execs.append(f"  c{ca} = {fstr(v)}")
    execs.append(f"  write(u, '(A,I0)') '@@W ', {num}")
    il = item_list(refs)
    execs.append(f"  write(u, {fstr(layout)}, iostat=ios) {il}".rstrip())
    execs.append("  if (ios /= 0) write(u, '(A)') '@@ERR'")
    return "\n".join(body + execs + ["end subroutine", ""])


def read_sub(num, layout, kinds):
    lines, refs, (ni, nr, nd) = decls(kinds)
    body = [f"subroutine r{num}(o)", "  implicit none", "  integer, intent(in) :: o",
            "  integer :: u, ios, k"]
    body += lines
    if ni:
        body.append("  iv = -777")
    if nr:
        body.append("  rv = -777.0")
    if nd:
        body.append("  dv = -777.0d0")
    for k, n in refs:
        if k == "a":
            body.append(f"  c{n} = repeat('Z', len(c{n}))")
    body.append(f"  open(newunit=u, file='in/{num}.txt', status='old', action='read')")
    fmt = "*" if layout == "*" else fstr(layout)
    body.append(f"  read(u, {fmt}, iostat=ios) {item_list(refs)}".rstrip())
    body.append(f"  write(o, '(A,I0)') '@@R ', {num}")
    body.append("  call put_status(o, ios)")
    for k, n in refs:
        body.append({"i": f"  call put_i(o, iv({n}))", "r": f"  call put_r(o, rv({n}))",
                     "d": f"  call put_d(o, dv({n}))", "a": f"  call put_a(o, c{n})"}[k])
    body.append("  call put_next(o, u, ios)")
    body.append("  close(u)")
    body.append("end subroutine")
    return "\n".join(body) + "\n"


HELPERS = """
subroutine put_status(o, ios)
  implicit none
  integer, intent(in) :: o, ios
  write(o, '(A,I0)') 'status ', ios
end subroutine
subroutine put_i(o, v)
  implicit none
  integer, intent(in) :: o
  integer(4), intent(in) :: v
  write(o, '(A,I0)') 'val i ', v
end subroutine
subroutine put_r(o, v)
  implicit none
  integer, intent(in) :: o
  real(4), intent(in) :: v
  write(o, '(A,Z8.8)') 'val r ', transfer(v, 0_4)
end subroutine
subroutine put_d(o, v)
  implicit none
  integer, intent(in) :: o
  real(8), intent(in) :: v
  write(o, '(A,Z16.16)') 'val d ', transfer(v, 0_8)
end subroutine
subroutine put_a(o, v)
  implicit none
  integer, intent(in) :: o
  character(len=*), intent(in) :: v
  write(o, '(A)') 'val a |' // v // '|'
end subroutine
subroutine put_next(o, u, ios)
  implicit none
  integer, intent(in) :: o, u, ios
  character(len=100000) :: buf
  integer :: sz, ios2
  if (ios < 0) then
    ! after an end of file the unit has nothing more to give
    write(o, '(A)') 'next EOF'
    return
  end if
  sz = 0
  read(u, '(A)', advance='no', size=sz, iostat=ios2) buf
  if (ios2 == -1 .or. ios2 == 5001) then
    ! 5001: the failed read already ran into the end of the file
    write(o, '(A)') 'next EOF'
  else if (ios2 == -2 .or. ios2 == 0) then
    write(o, '(A)') 'next |' // buf(1:sz) // '|'
  else
    write(o, '(A,I0)') 'next ERROR ', ios2
  end if
end subroutine
"""


def run_gfortran(work, wcases, rcases, fcases, jobs):
    srcs = []
    per_file = 400

    def emit(prefix, subs):
        for fi, ch in enumerate(chunks(subs, per_file)):
            path = os.path.join(work, f"{prefix}{fi:03d}.f90")
            with open(path, "w") as f:
                f.write("\n".join(ch))
            srcs.append(path)

    wsubs = [write_sub(i + 1, lay, items) for i, (lay, items) in enumerate(wcases)]
    emit("w", wsubs)
    rsubs = []
    allread = [(i + 1, c) for i, c in enumerate(rcases)] + [(100000 + i + 1, c) for i, c in enumerate(fcases)]
    os.makedirs(os.path.join(work, "in"), exist_ok=True)
    for num, (lay, recs, kinds) in allread:
        rsubs.append(read_sub(num, lay, kinds))
        with open(os.path.join(work, "in", f"{num}.txt"), "wb") as f:
            f.write("".join(r + "\n" for r in recs).encode("latin-1"))
    emit("r", rsubs)
    main = ["program vectors", "  implicit none", "  integer :: uw, ur",
            "  open(newunit=uw, file='w.out', status='replace', action='write')",
            "  open(newunit=ur, file='r.out', status='replace', action='write')"]
    main += [f"  call w{i + 1}(uw)" for i in range(len(wcases))]
    main += [f"  call r{num}(ur)" for num, _ in allread]
    main += ["  close(uw)", "  close(ur)", "end program", HELPERS]
    mp = os.path.join(work, "main.f90")
    with open(mp, "w") as f:
        f.write("\n".join(main))
    srcs.append(mp)

    flags = ["-O0", "-ffree-line-length-none", "-w"]

    def comp(src):
        subprocess.run(["gfortran", *flags, "-c", src, "-o", src[:-4] + ".o"], check=True, cwd=work)

    with ThreadPoolExecutor(max_workers=jobs) as ex:
        list(ex.map(comp, srcs))
    subprocess.run(["gfortran", "-o", "vectors", *[s[:-4] + ".o" for s in srcs]], check=True, cwd=work)
    subprocess.run(["./vectors"], check=True, cwd=work)
    with open(os.path.join(work, "w.out"), "rb") as f:
        wout = f.read().decode("latin-1")
    with open(os.path.join(work, "r.out"), "rb") as f:
        rout = f.read().decode("latin-1")
    return wout, rout


def split_blocks(text, tag):
    blocks = {}
    cur = None
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for ln in lines:
        if ln.startswith(tag):
            cur = int(ln[len(tag):])
            blocks[cur] = []
        else:
            blocks[cur].append(ln)
    return blocks


# ---------------------------------------------------------------------------
# Vector files


def gfortran_version():
    out = subprocess.run(["gfortran", "--version"], capture_output=True, text=True, check=True).stdout
    return out.splitlines()[0]


def header(what):
    return [f"# {what}",
            "# Generated by tools/vectors/gen_vectors.py from gfortran output; do not edit.",
            f"# {gfortran_version()}"]


def write_vec(path, wcases, blocks):
    out = header("Edit-descriptor output: items written with a layout, records gfortran wrote.")
    n = 0
    dropped = 0
    for i, (lay, items) in enumerate(wcases):
        recs = blocks[i + 1]
        if "@@ERR" in recs:
            dropped += 1
            continue
        n += 1
        out.append(f"case {n}")
        out.append(f"fmt {lay}")
        for k, v in items:
            if k == "i":
                out.append(f"i {v}")
            elif k == "r":
                out.append(f"r {v:08X}")
            elif k == "d":
                out.append(f"d {v:016X}")
            else:
                out.append(f"a {len(v)} |{v}|")
        for r in recs:
            out.append(f"out |{r}|")
        out.append("end")
    with open(path, "wb") as f:
        f.write(("\n".join(out) + "\n").encode("latin-1"))
    return n, dropped


def nonfinite(kind, hexv):
    if kind == "r":
        return (int(hexv, 16) >> 23) & 0xFF == 0xFF
    if kind == "d":
        return (int(hexv, 16) >> 52) & 0x7FF == 0x7FF
    return False


def read_vec(path, what, cases, blocks, base):
    out = header(what)
    n = 0
    deliberate = 0
    for i, (lay, recs, kinds) in enumerate(cases):
        res = blocks[base + i + 1]
        st = int(res[0].split()[1])
        vals = res[1:1 + len(kinds)]
        nxt = res[1 + len(kinds)]
        assert res[0].startswith("status ") and nxt.startswith("next "), res
        status = "ok" if st == 0 else ("end" if st < 0 else "error")
        n += 1
        if any(nonfinite(k[0], v.split()[2]) for k, v in zip(kinds, vals) if k[0] in "rd"):
            # gfortran stored Infinity/NaN (and may have read on); the engine
            # stops with an error at such a value.
            out.append("# deliberate: non-finite input is an error")
            status = "error"
            deliberate += 1
        out.append(f"case {n}")
        out.append(f"fmt {lay}")
        for r in recs:
            out.append(f"rec |{r}|")
        for k in kinds:
            out.append("item a %d" % k[1] if k[0] == "a" else f"item {k[0]}")
        out.append(f"status {status}")
        for k, v in zip(kinds, vals):
            if k[0] == "r":
                v = "val r " + v.split()[2]
            elif k[0] == "d":
                v = "val d " + v.split()[2]
            out.append(v)
        if nxt.startswith("next ERROR"):
            raise SystemExit(f"case {n} of {path}: the read after the case failed: {nxt}")
        out.append(nxt)
        out.append("end")
    with open(path, "wb") as f:
        f.write(("\n".join(out) + "\n").encode("latin-1"))
    return n, deliberate


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(REPO, "tests", "textio", "data"),
                    help="directory for the .vec files (default: tests/textio/data)")
    ap.add_argument("--keep", help="build in this directory and keep it (default: a temp dir)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    rng = random.Random(SEED)
    wcases = gen_write_cases(random.Random(rng.getrandbits(64)))
    rcases = gen_read_cases(random.Random(rng.getrandbits(64)))
    fcases = gen_free_cases(random.Random(rng.getrandbits(64)))

    work = args.keep or tempfile.mkdtemp(prefix="varnock_vectors_")
    os.makedirs(work, exist_ok=True)
    try:
        wout, rout = run_gfortran(work, wcases, rcases, fcases, args.jobs)
        wblocks = split_blocks(wout, "@@W ")
        rblocks = split_blocks(rout, "@@R ")
        os.makedirs(args.out, exist_ok=True)
        nw, dropped = write_vec(os.path.join(args.out, "write.vec"), wcases, wblocks)
        nr, dr = read_vec(os.path.join(args.out, "read.vec"),
                          "Edit-descriptor input: records, items read with a layout, what gfortran stored.",
                          rcases, rblocks, 0)
        nf, df = read_vec(os.path.join(args.out, "free_read.vec"),
                          "Free-format (list-directed) input: records, items, what gfortran stored.",
                          fcases, rblocks, 100000)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"write.vec: {nw} cases ({dropped} dropped: gfortran refused the write)")
    print(f"read.vec: {nr} cases ({dr} non-finite reads marked as errors)")
    print(f"free_read.vec: {nf} cases ({df} non-finite reads marked as errors)")


if __name__ == "__main__":
    main()
