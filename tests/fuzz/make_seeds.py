#!/usr/bin/python3
# Writes the seed corpus of the fuzz targets into the folder given (one subfolder per target).
import os
import shutil
import sys
import zipfile

out = sys.argv[1] if len(sys.argv) > 1 else "seeds"
here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", ".."))

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RNS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS} {RNS}><workbookPr date1904="0"/><sheets>'
            '<sheet name="商品" sheetId="1" r:id="rId1"/><sheet name="Sheet2" sheetId="2" r:id="rId2"/></sheets></workbook>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
        f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        f'<Relationship Id="rId4" Type="{REL}/styles" Target="styles.xml"/></Relationships>')
sst = (f'<?xml version="1.0" encoding="UTF-8"?><sst {NS}><si><t>商品编号</t></si><si><t>名称</t>'
       '<rPh sb="0" eb="1"><t>x</t></rPh></si><si><r><t>A_x000D_</t></r><r><t xml:space="preserve"> B</t></r></si></sst>')
styles = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><numFmts><numFmt numFmtId="170" '
          'formatCode="yyyy&quot;年&quot;m&quot;月&quot;;[Red]0.00"/></numFmts><cellXfs><xf numFmtId="0"/>'
          '<xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="21"/></cellXfs></styleSheet>')
sheet1 = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>'
          '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>x</t></is></c></row>'
          '<row r="2"><c r="A2"><v>20000001</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>46096</v></c>'
          '<c r="D2" s="3"><v>0.5</v></c><c r="E2" t="b"><v>1</v></c><c r="F2" t="e"><v>#N/A</v></c>'
          '<c r="G2" t="str"><f>A1</f><v>t</v></c><c r="H2" t="d"><v>2026-03-15T10:00:00</v></c></row>'
          '<row><c><v>1.5E+2</v></c><c s="2"><v>-1</v></c></row></sheetData></worksheet>')
sheet2 = f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData/></worksheet>'
pkg_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')


def write_zip(path, compression):
    with zipfile.ZipFile(path, "w", compression) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("_rels/.rels", pkg_rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/sharedStrings.xml", sst)
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", sheet1)
        z.writestr("xl/worksheets/sheet2.xml", sheet2)


for t in ("fuzz_xlsx", "fuzz_xlsx_xml", "fuzz_xls", "fuzz_xls_reply", "fuzz_workbook"):
    os.makedirs(os.path.join(out, t), exist_ok=True)

write_zip(os.path.join(out, "fuzz_xlsx", "stored.xlsx"), zipfile.ZIP_STORED)
write_zip(os.path.join(out, "fuzz_xlsx", "deflated.xlsx"), zipfile.ZIP_DEFLATED)
write_zip(os.path.join(out, "fuzz_workbook", "deflated.xlsx"), zipfile.ZIP_DEFLATED)
rels_one = rels.replace('Target="/xl/worksheets/sheet2.xml"', 'Target="worksheets/sheet1.xml"')
with open(os.path.join(out, "fuzz_xlsx_xml", "parts"), "wb") as f:
    f.write(b"\x01".join(p.encode("utf-8") for p in (workbook, rels_one, sst, styles, sheet1)))
xls = os.path.join(root, "tests", "layers", "data", "goods.xls")
shutil.copy(xls, os.path.join(out, "fuzz_xls", "goods.xls"))
shutil.copy(xls, os.path.join(out, "fuzz_workbook", "goods.xls"))


# The reply of the .xls reading process (big-endian counts; byte strings with a length, 0xFFFFFFFF null).
import struct


def bstr(b):
    return struct.pack(">I", 0xFFFFFFFF) if b is None else struct.pack(">I", len(b)) + b


reply = struct.pack(">BI", 0, 2)
reply += bstr("商品".encode()) + struct.pack(">I", 2)
reply += struct.pack(">I", 3) + bstr("编号".encode()) + bstr(None) + bstr(b"x")
reply += struct.pack(">I", 1) + bstr(b"20000001")
reply += bstr(b"Sheet2") + struct.pack(">I", 0)
with open(os.path.join(out, "fuzz_xls_reply", "ok"), "wb") as f:
    f.write(reply)
with open(os.path.join(out, "fuzz_xls_reply", "error"), "wb") as f:
    f.write(struct.pack(">B", 1) + bstr("文件不是有效的Excel工作簿：x".encode()))
