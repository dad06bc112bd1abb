#!/usr/bin/python3
"""Makes the .xls fixtures of the reader's tests with LibreOffice Calc, once.

Run by a developer with Debian's libreoffice-calc, python3-uno and gnumeric installed:
    /usr/bin/python3 tests/platform/workbook/xls/data/make_fixtures.py
LibreOffice computes every formula and saves the results it computed with the workbook,
as Excel does (Excel 97 format, BIFF8). LibreOffice no longer writes the Excel 95 format
(BIFF5); gnumeric's ssconvert turns the BIFF8 file into one, by way of .xlsx so that it
does not carry over the BIFF8 code page (UTF-16) into a BIFF5 file, where it has no meaning. The files are committed; the
tests never run this script.

    /usr/bin/python3 make_fixtures.py --big PATH
writes instead a workbook of 65,535 rows of 13 columns in the supplier's layout (two dates, a
price, accented product names, a note every 50th row) to PATH, for measuring the reader's
speed; it is not committed.
"""
import datetime
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))
PIPE = "xls_fixtures_%d" % os.getpid()


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect():
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    office = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
         "-env:UserInstallation=file://" + profile, "--accept=pipe,name=%s;urp;" % PIPE],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % PIPE)
            return office, ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except Exception:
            time.sleep(0.5)
    office.kill()
    sys.exit("LibreOffice did not start")


class Book:
    def __init__(self, desktop, date1904=False):
        self.doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        self.base = datetime.date(1899, 12, 30)
        if date1904:
            null = uno.createUnoStruct("com.sun.star.util.Date")
            null.Year, null.Month, null.Day = 1904, 1, 1
            self.doc.NullDate = null
            self.base = datetime.date(1904, 1, 1)
        self.locale = uno.createUnoStruct("com.sun.star.lang.Locale")
        self.locale.Language, self.locale.Country = "en", "US"

    def sheet(self, index, name):
        sheets = self.doc.Sheets
        while sheets.Count <= index:
            sheets.insertNewByName("S%d" % sheets.Count, sheets.Count)
        s = sheets.getByIndex(index)
        s.Name = name
        return s

    def fmt(self, code):
        formats = self.doc.NumberFormats
        key = formats.queryKey(code, self.locale, False)
        return key if key != -1 else formats.addNew(code, self.locale)

    def put(self, sheet, col, row, value, code=None):
        cell = sheet.getCellByPosition(col, row)
        if isinstance(value, datetime.datetime):
            delta = value - datetime.datetime.combine(self.base, datetime.time())
            cell.Value = delta.days + delta.seconds / 86400
        elif isinstance(value, datetime.date):
            cell.Value = (value - self.base).days
        elif isinstance(value, str) and value.startswith("="):
            cell.Formula = value
        elif isinstance(value, str):
            cell.String = value
        elif value is not None:
            cell.Value = value
        if code:
            cell.NumberFormat = self.fmt(code)

    def save(self, name, filter_name):
        path = os.path.join(HERE, name)
        self.doc.calculateAll()
        self.doc.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", filter_name),))
        print("wrote", path)

    def close(self):
        self.doc.close(True)


COLUMNS = ["REGIAO", "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR",
           "FORNECEDOR", "PRODUTO", "NOME_PROD", "MARCA", "NOME_MARCA", "VRUN", "OBS_FORNECEDOR"]
D = "DD/MM/YYYY"


def quotation(book):
    """Sheet1 as a supplier fills it in."""
    s = book.sheet(0, "Sheet1")
    for c, name in enumerate(COLUMNS):
        book.put(s, c, 0, name)
    ini, fin = datetime.date(2024, 3, 1), datetime.date(2024, 3, 31)
    rows = [
        ["012", "GRANDE SÃO PAULO", ini, fin, "COMP01", "José da Conceição", "J12345678000199",
         "X1001234", "Açúcar refinado 1 kg", "00017", "União", 12.345, "Entrega em até 5 dias úteis"],
        [None, None, "=C2", "=D2+1", None, None, None, 1001234, "Café torrado 500 g", "00021", "Pilão",
         "=L2*2", None],
        [None, None, ini, fin, None, None, None, "X1005678", "Óleo de soja 900 ml", "00033", "Soya", 0,
         "Preço válido só à vista — “promoção” €"],
        [None, None, None, None, None, None, None, None, None, None, None, None, "Observação sem produto"],
        [None, None, ini, fin, None, None, None, "X1009999", "Feijão carioca", "00040", "Kicaldo", "abc", None],
    ]
    for r, values in enumerate(rows, start=1):
        for c, v in enumerate(values):
            book.put(s, c, r, v, D if c in (2, 3) and v is not None else None)


def types(book):
    """One case per row: its name in A, the cell under test in B."""
    s = book.sheet(1, "Tipos")
    cases = [
        ("inteiro", 42, None), ("decimal", 0.1, None), ("negativo", -3.5, None),
        ("grande", 1234567.891, None), ("pequeno", 1e-10, None), ("muito grande", 1e15, None),
        ("acentos", "ação", None), ("euro", "€ 10,00", None), ("chinês", "中文", None),
        ("emoji", "😀", None), ("longo", "x" * 300 + "é", None),
        ("verdadeiro", "=TRUE()", None), ("falso", "=1=2", None),
        ("div0", "=1/0", None), ("na", "=NA()", None), ("num", "=SQRT(-1)", None),
        ("valor", "=\"a\"+1", None), ("ref", "=INDIRECT(\"ZZZ0\")", None),
        ("soma", "=2+3", None), ("texto", "=\"ab\"&\"cd\"", None), ("vazio", "=\"\"", None),
        ("data formula", "=DATE(2024;2;29)", D),
        ("data", datetime.date(2024, 2, 29), D), ("data iso", datetime.date(2021, 1, 1), "YYYY-MM-DD"),
        ("hora", 0.5, "HH:MM"), ("data e hora", datetime.datetime(2024, 12, 31, 23, 59, 30), "DD/MM/YYYY HH:MM:SS"),
        ("data curta", datetime.date(2020, 7, 4), "MM/DD/YY"), ("duração", 1.25, "[HH]:MM:SS"),
        ("percentual", 0.25, "0.00%"), ("moeda", 10.5, "[$R$-416] #,##0.00"), ("vermelho", -2, "0.00;[RED]-0.00"),
    ]
    for r, (name, value, code) in enumerate(cases):
        book.put(s, 0, r, name)
        book.put(s, 1, r, value, code)
    gap = len(cases)
    book.put(s, 0, gap + 2, "lacuna")
    book.put(s, 5, gap + 2, "F")


def many_strings(book):
    """Enough distinct texts that the shared strings run over many CONTINUE records, some
    split in their characters, and one text longer than a record."""
    s = book.sheet(0, "Sheet1")
    for r in range(1500):
        book.put(s, 0, r, "Produto nº %d – açúcar" % r if r % 3 else "Item %d € preço" % r)
        book.put(s, 1, r, r * 1.5)
    book.put(s, 2, 0, "ç" * 5000 + "€" + "fim")


def big(book, path):
    s = book.sheet(0, "Sheet1")
    header = [tuple(COLUMNS)]
    ini = (datetime.date(2024, 3, 1) - book.base).days
    rows = []
    for r in range(1, 65535):
        rows.append(("012", "GRANDE SÃO PAULO", ini, ini + 30, "COMP01", "José da Conceição", "J12345678000199",
                     "X%07d" % (1000000 + r), "Açúcar refinado %d kg – lote nº %d" % (r % 7 + 1, r), "%05d" % (r % 900),
                     "União Ltda", round(1 + (r % 1000) * 0.137, 3),
                     "Entrega em até %d dias úteis — preço à vista" % (r % 9) if r % 50 == 0 else ""))
    s.getCellRangeByPosition(0, 0, 12, 0).setDataArray(header)
    s.getCellRangeByPosition(0, 1, 12, len(rows)).setDataArray(tuple(rows))
    s.getCellRangeByPosition(2, 1, 3, len(rows)).NumberFormat = book.fmt(D)
    book.doc.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "MS Excel 97"),))
    print("wrote", path)


def main():
    office, desktop = connect()
    try:
        if len(sys.argv) == 3 and sys.argv[1] == "--big":
            book = Book(desktop)
            big(book, os.path.abspath(sys.argv[2]))
            book.close()
            return
        book = Book(desktop)
        quotation(book)
        types(book)
        book.save("cotacao.xls", "MS Excel 97")
        book.close()
        between = os.path.join(tempfile.mkdtemp(prefix="xls-fixtures-"), "cotacao.xlsx")
        subprocess.run(["ssconvert", os.path.join(HERE, "cotacao.xls"), between], check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", between, os.path.join(HERE, "cotacao-biff5.xls")],
                       check=True, stderr=subprocess.DEVNULL)
        print("wrote", os.path.join(HERE, "cotacao-biff5.xls"))
        # Both formats in one file, "Book" and "Workbook" side by side, as Excel 97 could save.
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_dsf", between, os.path.join(HERE, "cotacao-dupla.xls")],
                       check=True, stderr=subprocess.DEVNULL)
        print("wrote", os.path.join(HERE, "cotacao-dupla.xls"))
        book = Book(desktop, date1904=True)
        s = book.sheet(0, "Sheet1")
        book.put(s, 0, 0, datetime.date(2021, 1, 1), D)
        book.put(s, 1, 0, datetime.datetime(2024, 2, 29, 12, 0), "DD/MM/YYYY HH:MM")
        book.save("datas-1904.xls", "MS Excel 97")
        book.close()
        book = Book(desktop)
        many_strings(book)
        book.save("muitos-textos.xls", "MS Excel 97")
        book.close()
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=30)


if __name__ == "__main__":
    main()
