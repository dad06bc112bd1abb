#!/usr/bin/env bash
# Makes the .xls fixtures of the conversion tests, once, with a real .xls writer: the
# workbooks are written as .xlsx by python3-openpyxl and saved as Excel 97-2003 by
# LibreOffice (Debian's python3-openpyxl and libreoffice-calc; developer tools, not needed
# by the build). The results are committed beside this script.
#
#   worked-example.xls  the supplier workbook of the worked example (sheet "Sheet1")
#   other-sheet.xls     the same rows on a sheet named "Plan1"
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import datetime, sys
import openpyxl

columns = ["REGIAO", "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR",
           "FORNECEDOR", "PRODUTO", "NOME_PROD", "MARCA", "NOME_MARCA", "VRUN", "OBS_FORNECEDOR"]
start, end = datetime.datetime(2024, 3, 1), datetime.datetime(2024, 3, 31)
rows = [
    ["012", "GRANDE SAO PAULO", start, end, "COMPRAS01", "MARIA SOUZA", "J12345678000199",
     "X1001234", "PARAFUSO SEXTAVADO 1/4", "12", "FIXAFORTE", 12.5, "PRAZO DE ENTREGA 10 DIAS"],
    [None, None, start, end, None, None, None,
     "X1001250", "ARRUELA LISA 1/4", "12", "FIXAFORTE", 0.35, None],
]

def save(path, title):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = title
    sheet.append(columns)
    for row in rows:
        sheet.append(row)
    for cells in sheet.iter_rows(min_row=2, min_col=3, max_col=4):
        for cell in cells:
            cell.number_format = "DD/MM/YYYY"
    book.save(path)

save(sys.argv[1] + "/worked-example.xlsx", "Sheet1")
save(sys.argv[1] + "/other-sheet.xlsx", "Plan1")
PY

for name in worked-example other-sheet; do
  soffice --headless --norestore -env:UserInstallation=file://"$work"/profile \
    --convert-to xls:"MS Excel 97" --outdir "$work" "$work/$name.xlsx" >/dev/null
  cp "$work/$name.xls" "$here/$name.xls"
done
echo "written: $here/worked-example.xls $here/other-sheet.xls"
