#!/usr/bin/env python3
"""Writes the fuzz seeds: the worked example as an office suite saved it, and a sheet of every
kind of cell and repeat, with their parts stored, not deflated, so that the fuzzer's mutations
land in the XML. Run once by a developer: python3 make_seeds.py"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tests", "conversion", "spreadsheet", "data", "worked-example.ods")
TYPE = "application/vnd.oasis.opendocument.spreadsheet"

SHAPES = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"><office:body><office:spreadsheet><table:table table:name="Capa"><table:table-row><table:table-cell office:value-type="string"><text:p>capa</text:p></table:table-cell></table:table-row></table:table><table:table table:name="Sheet1"><table:table-column table:number-columns-repeated="16384"/><table:table-header-rows><table:table-row><table:table-cell office:value-type="string"><text:p>REGIAO</text:p></table:table-cell><table:table-cell office:value-type="string" office:string-value="VRUN"/></table:table-row></table:table-header-rows><table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="12.5" table:number-columns-repeated="2"/><table:table-cell office:value-type="date" office:date-value="2024-03-01T12:00:00"/><table:table-cell office:value-type="time" office:time-value="PT06H30M00S"/><table:table-cell office:value-type="boolean" office:boolean-value="true"/><table:table-cell office:value-type="percentage" office:value="0.25"/><table:table-cell office:value-type="string" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="string"><office:annotation><text:p>nota</text:p></office:annotation><text:p>a<text:s text:c="2"/>b<text:tab/><text:span>c</text:span></text:p><text:p>d &amp; e</text:p></table:table-cell></table:table-row><table:table-row-group><table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="16384"/></table:table-row></table:table-row-group></table:table></office:spreadsheet></office:body></office:document-content>"""


def write(name, parts):
    with zipfile.ZipFile(os.path.join(HERE, "seeds", name), "w", zipfile.ZIP_STORED) as z:
        for part, data in parts:
            z.writestr(part, data)


def main():
    os.makedirs(os.path.join(HERE, "seeds"), exist_ok=True)
    with zipfile.ZipFile(FIXTURE) as z:
        parts = [(i.filename, z.read(i.filename)) for i in z.infolist()
                 if i.filename in ("mimetype", "content.xml", "META-INF/manifest.xml")]
    write("worked-example.ods", parts)
    write("shapes.ods", [("mimetype", TYPE), ("content.xml", SHAPES)])


if __name__ == "__main__":
    main()
