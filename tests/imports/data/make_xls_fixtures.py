#!/usr/bin/python3
# Makes the small .xls workbooks (Excel 97-2003) the import tests read, one per import. Run with
# Debian's python3 (python3-xlwt):
#   /usr/bin/python3 tests/imports/data/make_xls_fixtures.py
# The generated files are committed; the tests do not need xlwt. Codes such as 2001 are written as
# numbers, as a spreadsheet keeps them; an empty cell is left unwritten.
import os
import xlwt

here = os.path.dirname(os.path.abspath(__file__))


def workbook(file_name, sheet, rows):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(sheet)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(os.path.join(here, file_name))


workbook("suppliers.xls", "供货商", [["供货商名称", "联系人", "所属地区"], ["甲公司", "张三", " 华东"]])
workbook("customers.xls", "客户", [["客户名称", "客户类型"], ["丙公司", "二级"]])
workbook("purchase.xls", "Sheet1", [["商品编号", "商品名称", "单位", "规格", "颜色", "单价", "数量"],
                                    ["A", "螺丝", None, None, None, 5, 10],
                                    [2001, "垫圈", None, None, None, 2.5, 4]])
workbook("sales.xls", "Sheet1", [["商品编号", "商品名称", "单位", "规格", "颜色", "单价", "折扣", "数量"],
                                 ["A", "螺丝", None, None, None, 10, 0.9, 2],
                                 [2001, "垫圈", None, None, None, 3, None, 1]])
workbook("stocktake.xls", "Sheet1", [["盘点数量", "商品编号"], [7, "A"], [3.5, 2001]])


def with_results(file_name, sheet, rows, results):
    """A workbook whose formula cells hold their last results, as a spreadsheet saves them: xlwt writes
    formulas without results, so each FORMULA record gets its cached value, and a text result its
    STRING record after it. `results` maps (row, col) to a number, a text, ("error", code) or ("lost",)."""
    import struct
    from xlwt import CompoundDoc
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(sheet)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            ws.write(r, c, xlwt.Formula(v[1:]) if isinstance(v, str) and v.startswith("=") else v)
    data = wb.get_biff_data()
    out, at = b"", 0
    while at < len(data):
        rid, n = struct.unpack_from("<HH", data, at)
        body = data[at + 4:at + 4 + n]
        extra = b""
        if rid == 0x0006:
            r, c = struct.unpack_from("<HH", body, 0)
            v = results.get((r, c))
            if v == ("lost",):  # a text result whose STRING record is missing
                cached = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
            elif isinstance(v, tuple):
                cached = struct.pack("<BBBBBBH", 2, 0, v[1], 0, 0, 0, 0xFFFF)
            elif isinstance(v, str):
                cached = struct.pack("<BBBBBBH", 0, 0, 0, 0, 0, 0, 0xFFFF)
                s = v.encode("utf-16-le")
                extra = struct.pack("<HHHB", 0x0207, 3 + len(s), len(v), 1) + s
            elif v is not None:
                cached = struct.pack("<d", v)
            else:
                cached = body[6:14]
            body = body[:6] + cached + body[14:]
        out += struct.pack("<HH", rid, n) + body + extra
        at += 4 + n
    # One sheet, last in the stream: its position in the sheet list stays right.
    CompoundDoc.XlsDoc().save(os.path.join(here, file_name), out)


with_results("formulas.xls", "Sheet1",
             [["商品编号", "商品名称", "单位", "规格", "颜色", "单价", "数量"],
              ['="00"&"123"', "螺栓", None, None, None, "=ROUND(10/3,2)", "=2*3"],
              ["A", "螺丝", None, None, None, 5, "=1/0"]],
             {(1, 0): "00123", (1, 5): 3.33, (1, 6): 6.0, (2, 6): ("error", 0x07)})
# A formula whose result the file does not hold, in the third line of a sheet of each kind of import.
with_results("formula_lost.xls", "Sheet1",
             [["商品编号", "商品名称", "单位", "规格", "颜色", "单价", "数量"],
              ["A", "螺丝", None, None, None, 5, 2],
              [2001, "垫圈", None, None, None, 2.5, '="1"&"0"']],
             {(2, 6): ("lost",)})
with_results("stocktake_lost.xls", "Sheet1", [["盘点数量", "商品编号"], [7, "A"], ['="1"&"0"', 2001]], {(2, 0): ("lost",)})
with_results("suppliers_lost.xls", "供货商", [["供货商名称", "联系人"], ["甲公司", "张三"], ["乙公司", '="李"&"四"']],
             {(2, 1): ("lost",)})
# Goods as an office suite saves them: the text formula ="00"&"123" keeps the number 0 as its result,
# though the sheet shows 00123.
with_results("goods_textformula.xls", "商品",
             [["商品编号", "商品名称", "单位"],
              ["G1", "螺丝", "个"],
              ["G2", '="00"&"123"', "个"],
              ["G3", "垫圈", "个"]],
             {(2, 1): 0.0})
