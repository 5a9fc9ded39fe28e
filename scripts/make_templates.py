#!/usr/bin/python3
# Writes the Excel 97-2003 template workbooks the import windows offer ("软件提供的Excel模板") into
# resources/folder/模板文件/. Run with Debian's python3 and python3-xlwt:
#   /usr/bin/python3 scripts/make_templates.py
# The mapped imports (goods, suppliers, customers) read the sheet named like the file, so each of
# those templates has its sheet named like its file; the line imports read the first sheet by
# column position.
import os
import xlwt

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "resources", "folder", "模板文件")
os.makedirs(out, exist_ok=True)

bold = xlwt.easyxf("font: bold on; align: horiz center")

templates = [
    ("商品信息模板", ["商品编号", "商品名称", "单位", "规格型号", "颜色", "预设进价", "预设售价",
                     "成本均价", "成本总额", "期初库存", "最低库存", "生产厂商", "备注"]),
    ("供货商模板", ["供货商名称", "联系人", "联系电话", "供货商类型", "所属地区", "联系地址", "备注"]),
    ("客户模板", ["客户名称", "联系人", "联系电话", "客户类型", "所属地区", "联系地址", "备注"]),
    ("配料模板", ["商品编号", "数量"]),
    ("采购进货单模板", ["商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"]),
    ("商品销售单模板", ["商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"]),
    # The stock-take reads its first column as the count and its second as the goods code.
    ("库存盘点模板", ["盘点数量", "商品编号"]),
]

for name, captions in templates:
    wb = xlwt.Workbook(encoding="utf-8")
    sheet = wb.add_sheet(name)
    for c, caption in enumerate(captions):
        sheet.write(0, c, caption, bold)
        sheet.col(c).width = 256 * max(10, 2 * len(caption) + 4)
    wb.save(os.path.join(out, name + ".xls"))
