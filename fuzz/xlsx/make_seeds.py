#!/usr/bin/env python3
"""Writes the fuzz seeds: small workbooks whose parts are stored, not deflated, so that
the fuzzer's mutations land in the XML. Run once by a developer: python3 make_seeds.py"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="{target}"/></Relationships>"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="{d1904}"/><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/><sheet name="Dados &amp; mais" sheetId="2" r:id="rId2"/></sheets></workbook>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>"""

STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="[h]:mm:ss"/><numFmt numFmtId="166" formatCode="&quot;R$&quot;\\ #,##0.00;[Red]\\-&quot;R$&quot;\\ #,##0.00"/></numFmts><cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs><cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"><alignment horizontal="left"/></xf></cellXfs></styleSheet>"""

SHARED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5"><si><t>REGIAO</t></si><si><t xml:space="preserve"> Ol&#225; &amp; _x000D_fim </t></si><si><r><rPr><b/></rPr><t>rico</t></r><r><t>texto</t></r><rPh sb="0" eb="1"><t>fonetico</t></rPh><phoneticPr fontId="1"/></si><si><t/></si><si><t><![CDATA[a<b]]></t></si></sst>"""

SHEET1 = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:H4"/><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><r><t>in</t></r><r><t>line_x0041_</t></r><rPh><t>x</t></rPh></is></c><c r="H1" t="s"><v>4</v></c></row><row r="2"><c r="A2" s="1"><v>44197</v></c><c r="B2" s="2"><v>44197.5</v></c><c r="C2" s="3"><v>1.25</v></c><c r="D2" s="4"><v>12.5</v></c><c r="E2" t="b"><v>1</v></c><c r="F2" t="e"><v>#N/A</v></c><c r="G2" t="str"><f>A1&amp;"x"</f><v>REGIAOx</v></c><c r="H2" t="d"><v>2021-01-01T12:00:00</v></c></row><row><c><v>1</v></c><c t="s"><v>3</v></c><c/><c s="1"/><c t="n"><v>-1.5E+3</v></c></row><row r="6" spans="1:2"><c r="B6"><f>1+1</f><v>2</v></c></row></sheetData></worksheet>"""

SHEET2 = """<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>prefixado</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"""


def write(name, parts):
    with zipfile.ZipFile(os.path.join(HERE, "seeds", name), "w", zipfile.ZIP_STORED) as z:
        for part, text in parts:
            z.writestr(part, text.encode("utf-8"))


def main():
    os.makedirs(os.path.join(HERE, "seeds"), exist_ok=True)
    common = [("xl/_rels/workbook.xml.rels", WORKBOOK_RELS), ("xl/styles.xml", STYLES),
              ("xl/sharedStrings.xml", SHARED), ("xl/worksheets/sheet1.xml", SHEET1),
              ("xl/worksheets/sheet2.xml", SHEET2)]
    write("shapes.xlsx", [("[Content_Types].xml", CONTENT_TYPES),
                          ("_rels/.rels", ROOT_RELS.format(target="xl/workbook.xml")),
                          ("xl/workbook.xml", WORKBOOK.format(d1904="0"))] + common)
    # 1904 dates, and part names in other letter cases than the relationships give.
    write("names-1904.xlsx", [("_rels/.rels", ROOT_RELS.format(target="/XL/Workbook.xml")),
                              ("xl/workbook.xml", WORKBOOK.format(d1904="true"))] +
          [(p.replace("sharedStrings", "SharedStrings"), t) for p, t in common])


if __name__ == "__main__":
    main()
