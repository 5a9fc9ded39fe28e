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
