#!/usr/bin/python3
"""Writes the fuzzer's seeds from the test workbooks (run once by a developer):
    /usr/bin/python3 fuzz/xls/make_seeds.py
A whole file is a seed as it is (it begins with the compound file's signature; one that does
not gets the mode byte 0x00 of a whole file). A stream is
a first byte that tells the fuzz target what follows, then the bytes: 0x01 a "Workbook"
stream and 0x03 a "Book" stream, which the target wraps in a sound compound file. Streams are taken out of their files with python3-xlrd's compound-file reader.
"""
import os

from xlrd import compdoc

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "platform", "workbook", "xls", "data")
SEEDS = os.path.join(HERE, "seeds")
SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")

WHOLE = ["cotacao.xls", "cotacao-biff5.xls", "datas-1904.xls", "calamine__too_small.xls",
         "sheetjs__password_2002_40_xor.xls"]
STREAMS = ["cotacao.xls", "cotacao-biff5.xls", "datas-1904.xls", "sheetjs__ErrorTypes.xls",
           "sheetjs__RkNumber.xls", "sheetjs__biff5_text_and_numbers.xls", "libxls__types.xls"]


def main():
    os.makedirs(SEEDS, exist_ok=True)
    for name in WHOLE:
        with open(os.path.join(DATA, name), "rb") as f:
            data = f.read()
        with open(os.path.join(SEEDS, "file-" + name), "wb") as out:
            # A file that is not a compound file at all goes with the mode byte of a whole file.
            out.write(data if data.startswith(SIGNATURE) else b"\x00" + data)
    for name in STREAMS:
        with open(os.path.join(DATA, name), "rb") as f:
            doc = compdoc.CompDoc(f.read(), logfile=open(os.devnull, "w"))
        for stream, mark in (("Workbook", b"\x01"), ("Book", b"\x03")):
            data = doc.get_named_stream(stream)
            if data:
                with open(os.path.join(SEEDS, "stream-" + name), "wb") as out:
                    out.write(mark + data)
                break


if __name__ == "__main__":
    main()
