#!/usr/bin/python3
# Makes the small .xls workbooks the layer tests read. Run with Debian's python3 (python3-xlwt):
#   /usr/bin/python3 tests/layers/data/make_xls_fixtures.py
# The generated files are committed; the tests do not need xlwt.
import datetime
import os
import xlwt

here = os.path.dirname(os.path.abspath(__file__))

wb = xlwt.Workbook(encoding="utf-8")
goods = wb.add_sheet("商品")
for c, caption in enumerate(["商品编号", "商品名称", "单位", "期初库存", "成本均价", "备注", "入库日期", "公式"]):
    goods.write(0, c, caption)
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
rows = [
    # code as a number (an RK integer), name, unit, stock, average cost, note, date
    (20000001, "苹果", "箱", 8, 12.5, "红富士", datetime.date(2026, 3, 15)),
    ("00012", "香蕉", "斤", 3000000000, 0.1, None, None),   # a code with leading zeros as text; a large double
    (20000003, "梨 ", None, -2, 1234.5678, "", None),       # empty cells
]
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            goods.write(r, c, v, date_style)
        else:
            goods.write(r, c, v)
goods.write(1, 7, xlwt.Formula("D2+1"))
# A styled blank cell far below: the sheet's used range ends there, but the rows are empty.
goods.write(20, 0, "", xlwt.easyxf("font: bold on"))

second = wb.add_sheet("Sheet2")
second.write(0, 0, "客户名称")
second.write(0, 1, "联系人")
second.write(1, 0, "华联超市")
second.write(1, 1, "王五")

dups = wb.add_sheet("重复")
dups.write(0, 0, "名称")
dups.write(0, 1, "名称")
dups.write(0, 3, "数量")   # column C has no caption
dups.write(1, 0, "a")
dups.write(1, 1, "b")
dups.write(1, 2, "c")
dups.write(1, 3, 5)

wb.add_sheet("空表")
wb.save(os.path.join(here, "goods.xls"))
