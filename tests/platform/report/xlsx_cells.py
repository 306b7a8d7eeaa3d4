#!/usr/bin/env python3
"""Reads an .xlsx file as a workbook reader would and prints what the tests check:
'sheet <name>' per sheet in order, then for the sheet given (from 1): 'merge <ref>',
'col <n> <width>' and one line per cell asked for:
'<cell> <value> | bold=<0|1> size=<points> align=<a> fmt=<code> border=<LTBR>'."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def main():
    path, sheet_no, cells = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    z = zipfile.ZipFile(path)
    book = ET.fromstring(z.read("xl/workbook.xml"))
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    sheets = book.findall("m:sheets/m:sheet", NS)
    for s in sheets:
        print("sheet", s.get("name"))
    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fonts = styles.findall("m:fonts/m:font", NS)
    borders = styles.findall("m:borders/m:border", NS)
    numfmts = {n.get("numFmtId"): n.get("formatCode") for n in styles.findall("m:numFmts/m:numFmt", NS)}
    xfs = styles.findall("m:cellXfs/m:xf", NS)
    sheet = ET.fromstring(z.read("xl/" + targets[sheets[sheet_no - 1].get(REL)]))
    for m in sheet.findall("m:mergeCells/m:mergeCell", NS):
        print("merge", m.get("ref"))
    for c in sheet.findall("m:cols/m:col", NS):
        print("col", c.get("min"), c.get("max"), round(float(c.get("width")), 2))
    found = {c.get("r"): c for c in sheet.iter("{%s}c" % NS["m"])}
    for ref in cells:
        c = found.get(ref)
        if c is None:
            print(ref, "missing")
            continue
        v = c.find("m:v", NS)
        value = "" if v is None else v.text
        if c.get("t") == "s":
            value = strings[int(value)]
        xf = xfs[int(c.get("s", "0"))]
        font = fonts[int(xf.get("fontId", "0"))]
        bold = 1 if font.find("m:b", NS) is not None else 0
        size = font.find("m:sz", NS).get("val")
        al = xf.find("m:alignment", NS)
        align = al.get("horizontal") if al is not None and al.get("horizontal") else "general"
        fmt = numfmts.get(xf.get("numFmtId", "0"), "general")
        b = borders[int(xf.get("borderId", "0"))]
        edges = "".join(k for k, tag in (("L", "left"), ("T", "top"), ("B", "bottom"), ("R", "right"))
                        if b.find("m:" + tag, NS) is not None and b.find("m:" + tag, NS).get("style"))
        print(f"{ref} {value} | bold={bold} size={size} align={align} fmt={fmt} border={edges or '-'}")


main()
