#!/usr/bin/python3
"""Prints, for the workbooks given, every row with a value as an independent reader
(openpyxl, data_only: formulas give their cached results) sees it, in the form of the
test tables of XlsxCorpusTest.cpp. Run once by a developer:
    /usr/bin/python3 expected_from_openpyxl.py data/*.xlsx"""
import sys
import openpyxl
from openpyxl.utils.datetime import to_excel


def number(value):
    value = float(value)
    if value.is_integer() and abs(value) < 1e15:
        return str(int(value))
    return repr(value)


def show(cell, epoch):
    v = cell.value
    if v is None:
        return ""
    if cell.data_type == "e":
        return "E " + str(v)
    if isinstance(v, bool):
        return "B " + ("1" if v else "0")
    if isinstance(v, str):
        return "T " + v
    if cell.is_date:
        return "D " + number(to_excel(v, epoch))
    return "N " + number(v)


for path in sys.argv[1:]:
    try:
        book = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:  # noqa: BLE001
        print(path, "REFUSED", type(e).__name__, e)
        continue
    for sheet in book.worksheets:
        print("==", path, "sheet", repr(sheet.title), "1904" if book.epoch.year == 1904 else "1900")
        for row in sheet.iter_rows():
            cells = [show(c, book.epoch) for c in row]
            while cells and cells[-1] == "":
                cells.pop()
            if cells:
                print("%d: %s" % (row[0].row - 1, " | ".join(cells)).rstrip() if False else
                      "%d:%s" % (row[0].row - 1, "".join((" | " if i else " ") + c for i, c in enumerate(cells))))
