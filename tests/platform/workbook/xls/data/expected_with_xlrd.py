#!/usr/bin/python3
"""Prints what Debian's python3-xlrd (an independent reader) finds in .xls files, in the
line format of the tests' SheetDump.h, so that a developer can write the expected values of
a test table once. The tests never run this script.
    /usr/bin/python3 expected_with_xlrd.py FILE.xls ...
"""
import sys

import xlrd


def shortest(v):
    """A double as C++'s std::to_chars(double) writes it: the shortest digits that read back,
    in fixed or scientific notation, whichever is shorter (fixed on a tie)."""
    if v == 0:
        return "-0" if str(v).startswith("-") else "0"
    r = repr(v)
    sign = "-" if r.startswith("-") else ""
    r = r.lstrip("-")
    mantissa, _, exp = r.partition("e")
    exponent = int(exp) if exp else 0
    intpart, _, frac = mantissa.partition(".")
    frac = frac.rstrip("0") if frac != "0" else ""
    digits = (intpart + frac).lstrip("0")
    point = len(intpart) + exponent  # position of the decimal point within intpart+frac
    lead = len(intpart + frac) - len((intpart + frac).lstrip("0"))
    point -= lead
    digits = digits.rstrip("0") or "0"
    if point <= 0:
        fixed = "0." + "0" * (-point) + digits
    elif point >= len(digits):
        fixed = digits + "0" * (point - len(digits))
    else:
        fixed = digits[:point] + "." + digits[point:]
    e = point - 1
    sci = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e" + ("-" if e < 0 else "+") + "%02d" % abs(e)
    return sign + (fixed if len(fixed) <= len(sci) else sci)


def column(c):
    name = ""
    n = c + 1
    while n > 0:
        n, rem = divmod(n - 1, 26)
        name = chr(ord("A") + rem) + name
    return name


ERRORS = xlrd.error_text_from_code


def cell_text(book, sheet, cell):
    t = cell.ctype
    if t == xlrd.XL_CELL_NUMBER:
        return "n:" + shortest(cell.value)
    if t == xlrd.XL_CELL_DATE:
        return "d:" + shortest(cell.value)
    if t == xlrd.XL_CELL_TEXT:
        return "t:" + cell.value
    if t == xlrd.XL_CELL_BOOLEAN:
        return "b:" + str(int(cell.value))
    if t == xlrd.XL_CELL_ERROR:
        return "e:" + ERRORS[cell.value]
    return None


def dump(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    print("# %s: biff %s, datemode %d, codepage %s" % (path, book.biff_version, book.datemode, book.codepage))
    for sheet in book.sheets():
        print("[%s]" % sheet.name)
        for r in range(sheet.nrows):
            parts = []
            for c in range(sheet.ncols):
                text = cell_text(book, sheet, sheet.cell(r, c))
                if text is not None:
                    parts.append("%s=%s" % (column(c), text))
            if parts:
                print("%d: %s" % (r + 1, " ".join(parts)))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        dump(p)
