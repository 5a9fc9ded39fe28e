// The mapped imports of goods, suppliers and customers: the mapping, the list with each row's
// refusal shown before anything is written, what an import writes, and cancel or failure leaving
// the database as it was.
#include "core/datamodule.h"
#include "core/desktop.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/khgl_import.h"
#include "masterdata/spxxgl_import.h"
#include "support/fixtures.h"
#include "support/workbooks.h"

#include <QCheckBox>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QPushButton>
#include <QTableWidget>

// Prints QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QVariant E;  // an empty cell

// Figures as the shortest text: 100.0 as "100".
QString g(const char* column) { return figure(QString::fromLatin1(column)); }

// Each test starts from AppFixture's account set with the system parameters loaded. It works on
// windows made by form and on workbooks written in the fixture's home directory.
class MappedImport : public AppFixture {
protected:
    // The parameters are loaded after AppFixture::SetUp, on the account set it has just prepared.
    void SetUp() override {
        AppFixture::SetUp();
        loadSystemParams();
    }
    // Any progress script a test left, including one from a test that stopped early, is cleared
    // before the base tear-down.
    void TearDown() override {
        ProgressRun::setScript({});
        AppFixture::TearDown();
    }
    QString file(const QString& name) const { return home() + QLatin1Char('/') + name; }

    // The goods window on its mapping step for the default class.
    TF_Spxxgl_Import* goodsWindow(bool autoSn) {
        // Starts the goods window, picks the default class, moves on to the mapping step and sets
        // automatic codes. The EXPECT shows that the class step let the window go on.
        auto* w = form<TF_Spxxgl_Import>();
        activateForm(w);
        w->btnStart->click();
        w->chooseClass(QStringLiteral("默认类别"));
        EXPECT_TRUE(w->btnNextClass->isEnabled());
        w->btnNextClass->click();
        w->cbAutoSn->setChecked(autoSn);
        return w;
    }
    template <class W>
    W* partnerWindow() {
        auto* w = form<W>();
        activateForm(w);
        return w;
    }
    // Collects one grid column's texts from top to bottom. Every cell must have an item.
    QStringList column(QTableWidget* g, int c) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
        return out;
    }
    // The final message with the total, imported, failed and cancelled counts, joined by the CR LF
    // pairs the window uses.
    QString done(int total, int ok, int failed, int cancelled) {
        return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n取消导入%4条")
            .arg(total).arg(ok).arg(failed).arg(cancelled);
    }
    // The sheet is named like the file. The second A001 is a repeat of a code in the same sheet.
    // A002 has text in its opening-stock cell. " 盒 " has spaces around a unit that is not stored
    // yet.
    QString goodsSheet() {
        return writeWorkbook(file("商品.xlsx"), "商品",
                             {{"商品编号", "商品名称", "单位", "成本总额", "期初库存", "条码"},
                              {"A001", "螺丝", " 盒 ", 100, 8, "690123"},
                              {"A001", "螺母", E, E, E, E},
                              {"A002", "垫圈", "个", "", "八", E}});
    }
};

// Nothing is written until the import. The preview already shows each row's refusal, and the
// import fills in success only on the rows that have none.
TEST_F(MappedImport, GoodsListShowsRefusalsBeforeImportAndImportWritesGoodsOpeningRowAndUnit) {
    auto* w = goodsWindow(false);
    ASSERT_TRUE(w->openWorkbook(goodsSheet()));
    // Known captions arrive checked and mapped, 条码 unchecked without target.
    EXPECT_EQ(joined("select coalesce(i_fieldid,'')||':'||i_sele from jxc_importchk order by id"),
              "g_sn:1,g_name:1,dw_name:1,g_hyj:1,g_kc:1,:0");
    w->btnNextMap->click();
    EXPECT_EQ(column(w->listGrid, 2), (QStringList{"[A001]螺丝", "[A001]螺母", "[A002]垫圈"}));
    EXPECT_EQ(column(w->listGrid, 3), (QStringList{"", "导入失败,商品编号已经存在!", "导入失败,期初库存必须是数字!"}));
    EXPECT_EQ(count("jxc_goods", "g_sn in ('A001','A002')"), 0);  // nothing written yet

    // Units are counted first, to show that the import adds exactly one.
    const int units = count("jxc_dw");
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(3, 1, 2, 0));
    EXPECT_EQ(column(w->listGrid, 3), (QStringList{"导入成功", "导入失败,商品编号已经存在!", "导入失败,期初库存必须是数字!"}));
    // 成本总额 100 over 期初库存 8 sets g_jj and g_pjjj to 12.5, while g_hyj keeps 100 and g_kc keeps 8.
    EXPECT_EQ(value("select g_name||'|'||" + g("g_jj") + "||'|'||" + g("g_pjjj") + "||'|'||" + g("g_hyj") + "||'|'||" +
                    g("g_kc") + "||'|'||" + g("g_sj") + "||'|'||" + g("g_zdkc") + "||'|'||dw_name from jxc_goods where g_sn='A001'"),
              "螺丝|12.5|12.5|100|8|0|0|盒");
    // The opening ledger row repeats 8 at 12.5 for 100.
    EXPECT_EQ(value("select " + g("gl_sl") + "||'|'||" + g("gl_dj") + "||'|'||" + g("gl_zje") +
                    "||'|'||gl_note from jxc_goodslist where gl_flag='qc' and g_sn='A001'"),
              "8|12.5|100|期初数");
    EXPECT_EQ(count("jxc_dw"), units + 1);
    // The trimmed unit 盒 joins the unit table with the code 100003.
    EXPECT_EQ(value("select dw_sn from jxc_dw where dw_name='盒'"), "100003");
    EXPECT_EQ(count("jxc_goods", "g_sn='A002'"), 0);
}

// The template link of the goods import opens the template through the desktop; with no program for
// workbooks it opens the template's folder and says so; where the desktop opens nothing the path is
// said; a template that is missing is said with its path.
TEST_F(MappedImport, TemplateLinkOpensTheTemplateOrSaysWhereItIs) {
    // A stub file is written so that the template exists for the first three cases.
    const QString dir = home() + "/模板文件";
    const QString path = dir + "/商品信息模板.xls";
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile t(path);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("xls");
    t.close();
    QStringList asked;
    bool filesOpen = true, foldersOpen = true;
    // Desktop opening is replaced: each asked path is recorded, and success depends on whether the
    // path is a folder or a file.
    setDesktopOpener([&](const QUrl& u) {
        asked << u.toLocalFile();
        return QFileInfo(u.toLocalFile()).isDir() ? foldersOpen : filesOpen;
    });
    auto* w = form<TF_Spxxgl_Import>();
    activateForm(w);
    auto* link = w->findChild<QLabel*>("urlExcelIntro");
    ASSERT_TRUE(link);
    const struct {
        bool files, folders, present;
        QStringList asked;
        QString message;
    } cases[] = {
        {true, true, true, {path}, ""},
        {false, true, true, {path, dir}, "没有能打开Excel文件的软件，已打开模板所在的文件夹：" + QDir::toNativeSeparators(dir) +
                                             "\r\n\r\n模板文件：商品信息模板.xls"},
        {false, false, true, {path, dir}, "无法打开模板文件，请确认已安装能打开Excel文件的软件：" + QDir::toNativeSeparators(path)},
        {true, true, false, {}, "模板文件不存在：" + QDir::toNativeSeparators(path)},
    };
    // The cases run in order, and the last one deletes the template. The recorder and the messages
    // are cleared before each link activation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        filesOpen = c.files;
        foldersOpen = c.folders;
        if (!c.present) QFile::remove(path);
        asked.clear();
        msgs.clear();
        Q_EMIT link->linkActivated("t");
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(msgs.lastText(), c.message);
    }
    // The real desktop opener is restored so that later tests use it.
    setDesktopOpener({});
}

// A sheet named Sheet1 inside 商品.xlsx is refused with the not-a-workbook message, and the mapping
// step stays closed.
TEST_F(MappedImport, SheetMustBeNamedLikeTheFile) {
    auto* w = goodsWindow(false);
    const QString path = writeWorkbook(file("商品.xlsx"), "Sheet1", {{"商品编号", "商品名称"}, {"A1", "x"}});
    EXPECT_FALSE(w->openWorkbook(path));
    EXPECT_EQ(msgs.lastText(), "您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
    EXPECT_FALSE(w->btnNextMap->isEnabled());
}

TEST_F(MappedImport, GoodsFromAnXlsWorkbook) {
    const QString src = repoFile("tests/layers/data/goods.xls");
    ASSERT_FALSE(src.isEmpty());
    // The workbook is copied under the name 商品.xls, since the sheet must be named like the file.
    ASSERT_TRUE(QFile::copy(src, file("商品.xls")));
    auto* w = goodsWindow(false);
    ASSERT_TRUE(w->openWorkbook(file("商品.xls")));
    w->btnNextMap->click();
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(3, 3, 0, 0));
    // 期初库存 8 at 成本均价 12.5: the total follows; the unit 箱 joins the dictionary.
    EXPECT_EQ(value("select g_name||'|'||" + g("g_pjjj") + "||'|'||" + g("g_jj") + "||'|'||" + g("g_hyj") + "||'|'||" +
                    g("g_kc") + " from jxc_goods where g_sn='20000001'"),
              "苹果|12.5|12.5|100|8");
    EXPECT_EQ(value("select g_name from jxc_goods where g_sn='00012'"), "香蕉");
    EXPECT_EQ(count("jxc_dw", "dw_name='箱'"), 1);
}

// An office suite saves the text formula ="00"&"123" (shown as 00123) with the number 0 as its result:
// that row is refused naming the cell, never imported as the goods "0"; the rows around it import.
TEST_F(MappedImport, AnXlsTextFormulaHoldingANumberRefusesItsRowOnly) {
    // The refusal names sheet row 3, counting the caption row as row 1; the grid shows it as row
    // 1. The other two rows import.
    const QString src = repoFile("tests/imports/data/goods_textformula.xls");
    ASSERT_FALSE(src.isEmpty());
    ASSERT_TRUE(QFile::copy(src, file("商品.xls")));
    auto* w = goodsWindow(false);
    ASSERT_TRUE(w->openWorkbook(file("商品.xls")));
    w->btnNextMap->click();
    const QString refusal = QStringLiteral("第3行“商品名称”是公式，无法读取其结果");
    ASSERT_EQ(w->listGrid->rowCount(), 3);
    EXPECT_EQ(w->listGrid->item(1, 3)->text(), refusal);
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(3, 2, 1, 0));
    EXPECT_EQ(column(w->listGrid, 3), (QStringList{"导入成功", refusal, "导入成功"}));
    EXPECT_EQ(joined("select g_sn||':'||g_name from jxc_goods where g_sn in ('G1','G2','G3') order by g_sn"), "G1:螺丝,G3:垫圈");
    EXPECT_EQ(count("jxc_goods", "g_name='0'"), 0);
}

// The list shows the codes the goods will get: consecutive, one per row to be imported; a row taken out
// of the import shows none, and the rows below it move up.
TEST_F(MappedImport, AutomaticCodesListOneCodePerSheetRowAndGoodsGetConsecutiveCodes) {
    // The data row with an empty name is left out of the list entirely. That is why 4 data rows
    // give 3 list rows and a total of 3.
    auto* w = goodsWindow(true);
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("工具.xlsx"), "工具",
                                              {{"商品名称", "备注"}, {"扳手", E}, {E, "无名"}, {"钳子", E}, {"锤子", E}})));
    w->btnNextMap->click();
    EXPECT_EQ(column(w->listGrid, 2), (QStringList{"[20000001]扳手", "[20000002]钳子", "[20000003]锤子"}));
    // Taking 钳子 out empties its code, and 锤子 moves up to 20000002.
    w->setRowSelected(1, false);
    EXPECT_EQ(column(w->listGrid, 2), (QStringList{"[20000001]扳手", "[]钳子", "[20000002]锤子"}));
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(3, 2, 0, 1));
    EXPECT_EQ(joined("select g_sn||g_name from jxc_goods where gc_cid=2 and g_sn<>'00000000' order by g_sn"),
              "20000001扳手,20000002锤子");
    // The list keeps the same codes after the import.
    EXPECT_EQ(column(w->listGrid, 2), (QStringList{"[20000001]扳手", "[]钳子", "[20000002]锤子"}));
    // Without a default supplier the opening row is written all the same.
    EXPECT_EQ(count("jxc_goodslist", "gl_flag='qc' and g_sn in ('20000001','20000002')"), 2);
}

// No name is refused until cbNoDupName is checked. Checking it reworks the list at once: the
// stored name is refused, and so is the second of the two repeated names.
TEST_F(MappedImport, DuplicateNamesAreRefusedInThePreviewWhenAskedFor) {
    execSql("insert into jxc_goods (g_sn,g_name,gc_cid) values ('X1','扳手',2)");
    auto* w = goodsWindow(true);
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("工具.xlsx"), "工具", {{"商品名称"}, {"扳手"}, {"钳子"}, {"钳子"}})));
    w->btnNextMap->click();
    EXPECT_EQ(column(w->listGrid, 3), (QStringList{"", "", ""}));
    w->cbNoDupName->setChecked(true);
    EXPECT_EQ(column(w->listGrid, 3), (QStringList{"导入失败,商品名称已经存在!", "", "导入失败,商品名称已经存在!"}));
}

// The script cancels at row 3, or throws DbError there, in which case the error text becomes the
// message. Either way the goods and ledger counts match those taken before the import, and no
// jxc_importdata row with id_image 2 is left.
TEST_F(MappedImport, CancelOrFailureAtARowLeavesTheDatabaseAsItWas) {
    struct Case {
        bool fault;
        QString message;
    };
    for (const Case& c : {Case{false, "导入已取消，没有导入任何数据！"}, Case{true, "磁盘已满"}}) {
        auto* w = goodsWindow(true);
        ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("工具.xlsx"), "工具", {{"商品名称", "期初库存"}, {"扳手", 2}, {"钳子", 3}, {"锤子", 4}})));
        w->btnNextMap->click();
        const int goods = count("jxc_goods"), ledger = count("jxc_goodslist");
        // The lambda holds c by reference, so the script is cleared right after the click, while c
        // is still alive.
        ProgressRun::setScript([&](const QString&, int done) {
            if (done == 3 && c.fault) throw DbError(QStringLiteral("磁盘已满"));
            return done == 3;
        });
        w->btnImport->click();
        ProgressRun::setScript({});
        EXPECT_EQ(msgs.lastText(), c.message);
        EXPECT_EQ(count("jxc_goods"), goods);
        EXPECT_EQ(count("jxc_goodslist"), ledger);
        EXPECT_EQ(count("jxc_importdata", "id_image=2"), 0);
    }
}

// Cancelling at the second row while the list is built leaves no import rows and returns to page
// 0. The import button then finds no data and writes nothing.
TEST_F(MappedImport, CancelWhileListingLeavesNoListAndReturnsToTheMapping) {
    auto* w = partnerWindow<TF_Ghsgl_Import>();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("供货商.xlsx"), "供货商", {{"供货商名称"}, {"甲"}, {"乙"}})));
    ProgressRun::setScript([](const QString&, int done) { return done == 2; });
    w->btnNextMap->click();
    ProgressRun::setScript({});
    EXPECT_EQ(msgs.lastText(), "导入已取消，没有导入任何数据！");
    EXPECT_EQ(w->pages->currentIndex(), 0);
    EXPECT_EQ(count("jxc_importdata"), 0);
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), "模板中没有数据，不能进行导入操作！");
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name in ('甲','乙')"), 0);
}

// The zone " 华东" is trimmed. The type 批发 is created as a non-default type, and the new zone is
// stored once. The default supplier's name is refused, the blank name is refused, and the
// deselected last row counts as cancelled. The new supplier gets one opening row, of type YF.
TEST_F(MappedImport, SuppliersWithTypeZoneAndOpeningRow) {
    auto* w = partnerWindow<TF_Ghsgl_Import>();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("供货商.xlsx"), "供货商",
                                              {{"供货商名称", "供货商类型", "所属地区"},
                                               {"甲公司", "批发", " 华东"},
                                               {"普通供货商", E, E},
                                               {"   ", E, E},
                                               {"乙公司", E, E}})));
    w->btnNextMap->click();
    w->setRowSelected(3, false);
    EXPECT_EQ(column(w->listGrid, 3),
              (QStringList{"", "导入失败,供货商已经存在!", "导入失败,供货商名称不能为空!", ""}));
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(4, 1, 2, 1));
    const QString sn = value("select ghs_sn from jxc_ghsxx where ghs_name='甲公司'");
    ASSERT_FALSE(sn.isEmpty());
    EXPECT_EQ(value("select gt_name||'|'||z_name from jxc_ghsxx where ghs_sn='" + sn + "'"), "批发|华东");
    EXPECT_EQ(value("select gt_default from jxc_ghstype where gt_name='批发'"), "0");
    EXPECT_EQ(count("jxc_zone", "z_name='华东'"), 1);
    EXPECT_EQ(count("jxc_ysyfk", "k_ghskh='" + sn + "' and k_djlx='YF' and k_type='ghs'"), 1);
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='乙公司'"), 0);
}

// A type name that exists gives its code (二级 is 1002). An unknown one gives 1000. Each customer
// gets an opening row of type YS.
TEST_F(MappedImport, CustomerLevelByNameOrTheRetailLevel) {
    auto* w = partnerWindow<TF_Khgl_Import>();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("客户.xlsx"), "客户",
                                              {{"客户名称", "客户类型"}, {"丙公司", "二级"}, {"丁公司", "钻石"}})));
    w->btnNextMap->click();
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), done(2, 2, 0, 0));
    EXPECT_EQ(value("select kt_sn||'|'||kt_name from jxc_khxx where kh_name='丙公司'"), "1002|二级");
    EXPECT_EQ(value("select kt_sn from jxc_khxx where kh_name='丁公司'"), "1000");
    EXPECT_EQ(count("jxc_ysyfk", "k_djlx='YS' and k_ghskh=(select kh_sn from jxc_khxx where kh_name='丙公司')"), 1);
}

// Both partner imports store the trimmed cells as the sheet holds them: a telephone with a hyphen, a
// date-like remark, an address with a slash and brackets, a name with a hyphen. A name the add dialog
// stored in its escaped form is the same partner.
TEST_F(MappedImport, PartnerImportsStoreTheCellsAsTheSheetHoldsThem) {
    // The same checks run for both windows. The table name and the column prefix build names such
    // as ghs_name.
    const struct {
        const char* side;
        std::function<MappedImportDialog*()> open;
        const char* table;
        const char* p;
    } cases[] = {{"供货商", [&] { return partnerWindow<TF_Ghsgl_Import>(); }, "jxc_ghsxx", "ghs"},
                 {"客户", [&] { return partnerWindow<TF_Khgl_Import>(); }, "jxc_khxx", "kh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const QString side = QString::fromUtf8(c.side), p = QString::fromLatin1(c.p), t = QString::fromLatin1(c.table);
        // Typed by hand earlier: the dialog keeps "C.D" escaped.
        execSql(QStringLiteral("insert into %1 (%2_sn,%2_name) values ('199999',:n)").arg(t, p),
                {{"n", safeSqlTextLite("C.D")}});
        // C.D was stored earlier in the form safeSqlTextLite gives, yet the sheet's plain C.D
        // counts as the same partner and is refused. So the totals are 2 rows, 1 imported and 1
        // failed, and a single name starting with C is found.
        MappedImportDialog* w = c.open();
        ASSERT_TRUE(w->openWorkbook(writeWorkbook(file(side + ".xlsx"), side,
                                                  {{side + "名称", "联系电话", "联系地址", "备注"},
                                                   {" A.B-1 ", "0571-88886666 ", "杭州/西湖(北)", "2026-03-15"},
                                                   {"C.D", E, E, E}})));
        w->btnNextMap->click();
        w->btnImport->click();
        EXPECT_EQ(msgs.lastText(), done(2, 1, 1, 0));
        EXPECT_EQ(value(QStringLiteral("select %1_name||'|'||%1_tele||'|'||%1_address||'|'||%1_note from %2 where %1_name='A.B-1'")
                            .arg(p, t)),
                  "A.B-1|0571-88886666|杭州/西湖(北)|2026-03-15");
        EXPECT_EQ(count(t, p + "_name like 'C%'"), 1);
    }
}

// A title row above the captions: the first row must hold the captions, and the operator is told so
// when the workbook is opened and again at 导入, not that the sheet has no data.
TEST_F(MappedImport, ATitleRowAboveTheCaptionsIsNamed) {
    // The captions are on the second row. The message comes on opening and again at import, and
    // nothing is written.
    auto* w = partnerWindow<TF_Ghsgl_Import>();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("标题.xlsx"), "标题",
                                              {{"供货商资料表", E, E},
                                               {"供货商名称", "联系人", "所属地区"},
                                               {"甲公司", "张三", "华东"}})));
    EXPECT_EQ(msgs.lastText(), "第一行应为列标题，请使用软件提供的模板");
    msgs.clear();
    w->btnNextMap->click();
    w->btnImport->click();
    EXPECT_EQ(msgs.lastText(), "第一行应为列标题，请使用软件提供的模板");
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='甲公司'"), 0);
}

TEST_F(MappedImport, UncheckingAMappingClearsItsTargetAndAnotherWorkbookReplacesTheMapping) {
    auto* w = partnerWindow<TF_Ghsgl_Import>();
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("a.xlsx"), "a", {{"供货商名称", "联系人"}, {"戊", "张"}})));
    // Clearing the mapping of column 1 empties its target and sets i_sele to 0.
    w->setMapping(1, QString());
    EXPECT_EQ(value("select coalesce(i_fieldid,'')||':'||i_sele from jxc_importchk where i_excelfield='联系人'"), ":0");
    // A second workbook replaces the whole mapping: one caption gives one row.
    ASSERT_TRUE(w->openWorkbook(writeWorkbook(file("b.xlsx"), "b", {{"供货商名称"}, {"己"}})));
    EXPECT_EQ(count("jxc_importchk"), 1);
}

// Each shipped template must map every caption on opening, counted as checked rows with a
// non-empty field: 13 for goods and 7 for each partner.
TEST_F(MappedImport, TheOfferedTemplatesOpenWithEveryCaptionMapped) {
    struct Case {
        QString file;
        std::function<MappedImportDialog*()> window;
        int columns;
    };
    const QList<Case> cases{{"商品信息模板.xls", [&] { return goodsWindow(false); }, 13},
                            {"供货商模板.xls", [&] { return partnerWindow<TF_Ghsgl_Import>(); }, 7},
                            {"客户模板.xls", [&] { return partnerWindow<TF_Khgl_Import>(); }, 7}};
    for (const Case& c : cases) {
        const QString path = repoFile("resources/folder/模板文件/" + c.file);
        ASSERT_FALSE(path.isEmpty()) << c.file.toStdString();
        MappedImportDialog* w = c.window();
        ASSERT_TRUE(w->openWorkbook(path)) << c.file.toStdString();
        EXPECT_EQ(count("jxc_importchk", "i_sele=1 and i_fieldid<>''"), c.columns) << c.file.toStdString();
    }
}

}  // namespace
