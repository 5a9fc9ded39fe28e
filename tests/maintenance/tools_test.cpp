// The settings window, skins, the guide, the daily tip, the notes pad and the template editor.
#include "maintenance/maint_fixture.h"
#include "support/operators.h"

#include "core/skins.h"
#include "documents/doclayouts.h"
#include "maintenance/bbsj.h"
#include "maintenance/bbsj_edit.h"
#include "maintenance/bqjl.h"
#include "maintenance/guide.h"
#include "maintenance/mryt.h"
#include "maintenance/skin.h"
#include "maintenance/xtcs.h"
#include "security/login.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

// Shared helpers for the tools tests: open a form already activated, and write or read files under
// the test home.
class Tools : public MaintFixture {
protected:
    // Takes the form from the fixture and runs its activation step, so the fields are filled
    // before the test touches them.
    template <class T>
    T* open() {
        T* w = form<T>();
        activateForm(w);
        return w;
    }
    // Missing parent folders are made first. If the file cannot be opened, the test fails and this
    // helper returns without writing.
    void writeFile(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that cannot be opened reads as an empty string.
    QString readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(Tools, SettingsRefuseGapsAndTakeEffectAtOnce) {
    // The employment date is set here so the final save can be shown to leave it untouched.
    execSql("update jxc_xtcs set cs_employdate='2025-01-01'");
    struct Case {
        QString jc, xsws, message;
    };
    // Each refusal uses a fresh window: an empty short name, then empty decimal places. Each shows
    // its message and leaves the company name and decimal places as they were.
    for (const Case& c : {Case{"", "3", "公司信息必须填写！"}, Case{"简名", "", "小数位数必须填写！"}}) {
        auto* w = open<TF_Xtcs>();
        w->company.tjc->setText(c.jc);
        w->tXsws->setText(c.xsws);
        w->btnOKClick();
        EXPECT_EQ(msgs.lastText(), c.message);
        EXPECT_EQ(value("select c_jc from jxc_company"), QString("Velmar软件"));
        EXPECT_EQ(value("select cs_xsws from jxc_xtcs"), QString("2"));
    }
    auto* w = open<TF_Xtcs>();
    EXPECT_TRUE(w->check("chkMryt")->isChecked());
    EXPECT_TRUE(w->radio("chkSpbh")->isChecked());
    w->company.tjc->setText("新简名");
    w->tXsws->setText("3");
    w->check("chkMryt")->setChecked(false);
    w->radio("chkPyjm")->setChecked(true);
    w->comActivatets->setCurrentIndex(1);
    w->btnOKClick();
    EXPECT_EQ(G.cs_xsws, 3);
    EXPECT_EQ(G.setting("c_jc"), QString("新简名"));
    EXPECT_FALSE(G.isOn("cs_mryt"));
    // The '' prefix makes the three flags one string: pinyin on 1, goods-number ordering off 0
    // (its radio was left), activation index 1, giving "101".
    EXPECT_EQ(value("select ''||cs_pyjm||cs_spbh||cs_activatets from jxc_xtcs"), QString("101"));
    EXPECT_EQ(value("select cs_employdate from jxc_xtcs"), QString("2025-01-01"));
}

TEST_F(Tools, OperatorSkinIsMadeAppliedChangedAndKept) {
    writeFile(home() + "/skinfiles/iMaginary.qss", "QDialog { background: #010101; }");
    writeFile(home() + "/skinfiles/Graphite.qss", "QDialog { background: #020202; }");
    makeOperator("张三", makeRole("录入员"), "z3");
    // With no one logged in, the login window itself performs the login and its skin handling.
    G.CurrentAdmin.clear();
    G.LoggedIn.clear();
    auto login = [this] {
        auto* w = open<TF_Login>();
        w->comAdmin->setCurrentIndex(w->comAdmin->findText("张三"));
        w->tpwd->setText("z3");
        w->btnOKClick();
        ASSERT_EQ(G.CurrentAdmin, QString("张三"));
    };
    login();
    // The first login stores a skin for the operator, and the style sheet ends with that skin
    // file's content.
    EXPECT_EQ(value("select skin_name from jxc_skin where a_name='张三'"), QString("iMaginary"));
    // The skin's file, after the rules every skin shares.
    EXPECT_TRUE(qApp->styleSheet().endsWith("\nQDialog { background: #010101; }")) << qApp->styleSheet().toStdString();

    auto* s = open<TF_Skin>();
    EXPECT_EQ(s->comSkin->count(), 2);
    EXPECT_EQ(s->comSkin->currentItem()->text(), QString("iMaginary"));
    // Picking a row applies its sheet at once, before OK stores it.
    s->comSkin->setCurrentRow(s->comSkin->row(s->comSkin->findItems("Graphite", Qt::MatchExactly).first()));
    EXPECT_TRUE(qApp->styleSheet().endsWith("\nQDialog { background: #020202; }"));  // at once
    s->btnOKClick();
    EXPECT_EQ(value("select skin_name from jxc_skin where a_name='张三'"), QString("Graphite"));

    // Another skin is applied by hand, so the check after the next login shows the stored Graphite
    // being restored.
    applySkin("iMaginary");
    login();
    EXPECT_EQ(appliedSkin(), QString("Graphite"));
    // An unknown skin name returns false and leaves the application with no style sheet.
    EXPECT_FALSE(applySkin("没有这个"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(Tools, GuideChecksRightsAndKeepsCompanyThroughFullClearing) {
    makeSupplier("丙");
    // The operator's rights lack data clearing, which the guide refuses at step 3.
    makeOperator("李四", makeRole("操作员", {{"qtcz", rightsString(13, {5})}}));
    actAs("李四");
    auto* g = open<TF_Guide>();
    const QString company = value("select c_name||'/'||c_jc from jxc_company");
    EXPECT_EQ(g->step(), 1);
    g->rStart2->setChecked(true);
    // Choosing this start option turns the first button into 下一步 instead of finishing.
    g->rStartClick();
    EXPECT_EQ(g->btnNext1->text(), QString("下一步"));
    g->btnNext1Click();
    ASSERT_EQ(g->step(), 2);
    g->company.tname->setText("甲公司");
    g->company.tjc->setText("甲");
    g->btnNext2Click();
    ASSERT_EQ(g->step(), 3);
    g->rClear3->setChecked(true);
    g->btnNext3Click();
    EXPECT_EQ(msgs.lastText(), QString("您没有权限进行数据清理！"));
    EXPECT_EQ(g->step(), 3);
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 1);
    EXPECT_TRUE(safetyCopies("清理前_").isEmpty());
    // Nothing of the guide is stored while a step is refused or answered No.
    EXPECT_EQ(value("select c_name||'/'||c_jc from jxc_company"), company);
    // This clearing option asks first; the queued No keeps step 3 and stores nothing of step 2.
    g->rClear4->setChecked(true);
    msgs.confirmAnswers.enqueue(false);
    g->btnNext3Click();
    EXPECT_EQ(g->step(), 3);
    EXPECT_EQ(value("select c_name||'/'||c_jc from jxc_company"), company);

    // As admin the full clearing goes through. The supplier goes, only the admin operator stays,
    // step 2's company is stored and one 清理前 safety copy is made.
    actAs("admin");
    g->rClear1->setChecked(true);
    g->btnNext3Click();
    EXPECT_EQ(g->step(), 4);
    EXPECT_EQ(count("jxc_ghsxx", "ghs_name='丙'"), 0);
    EXPECT_EQ(value("select c_name||'/'||c_jc from jxc_company"), QString("甲公司/甲"));
    EXPECT_EQ(joined("select a_name from jxc_admin order by id"), QString("admin"));
    EXPECT_EQ(safetyCopies("清理前_").size(), 1u);
}

TEST_F(Tools, GuideFirstChoiceClosesWithoutChange) {
    auto* g = open<TF_Guide>();
    const int rows = count("jxc_company");
    // With the default first choice the guide closes as Accepted, adding no company row and
    // showing no message.
    g->btnNext1Click();
    EXPECT_EQ(g->result(), int(QDialog::Accepted));
    EXPECT_EQ(count("jxc_company"), rows);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(Tools, DailyTipWalksTheRowsAndMarksToday) {
    // With the tip table empty, the window shows a blank label and no message.
    execSql("delete from jxc_mryt");
    auto* t = open<TF_Mryt>();
    EXPECT_TRUE(t->lMsg->text().isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
    for (const char* tip : {"一", "二", "三"}) execSql("insert into jxc_mryt (mr_ts,mr_state,mr_rq) values (:t,'0','')", {{"t", tip}});
    struct Step {
        const char* action;
        const char* shown;
    };
    t = open<TF_Mryt>();
    // Next wraps from the last row to the first, and prior from the first to the last. After every
    // step exactly one row is marked '1', carrying the test clock's date.
    for (const Step& s : {Step{"open", "一"}, Step{"next", "二"}, Step{"next", "三"}, Step{"next", "一"}, Step{"prior", "三"},
                          Step{"reopen", "二"}}) {
        const QString a = s.action;
        if (a == "next") t->btnNextClick();
        if (a == "prior") t->btnPriorClick();
        if (a == "reopen") t = open<TF_Mryt>();  // the last one was shown today: the next row
        EXPECT_EQ(t->lMsg->text(), QString(s.shown)) << s.action;
        EXPECT_EQ(value("select mr_ts from jxc_mryt where mr_state='1'"), QString(s.shown));
        EXPECT_EQ(count("jxc_mryt", "mr_state='1'"), 1);
        EXPECT_EQ(value("select mr_rq from jxc_mryt where mr_state='1'"), QString("2026-03-15"));
    }
    // Unchecking the display box and leaving stores cs_mryt as 0.
    t->chkDisp->setChecked(false);
    t->btnExitClick();
    EXPECT_EQ(value("select cs_mryt from jxc_xtcs"), QString("0"));
}

TEST_F(Tools, NotesAreKeptInTheProgramFolder) {
    auto* n = open<TF_Bqjl>();
    n->bqNote->setPlainText("进货 100 台");
    // The stamp goes in at the cursor, which setPlainText leaves at the start, so the saved note
    // reads the stamp, a line break, then the text.
    n->btnTimeClick();
    // Closing the pad saves it to note.rtf in the program folder.
    n->reject();
    const QString saved = readFile(home() + "/note.rtf");
    EXPECT_TRUE(saved.contains("进货 100 台"));
    EXPECT_TRUE(saved.contains("2026-03-15 10:30"));
    n = open<TF_Bqjl>();
    EXPECT_TRUE(n->bqNote->toPlainText().startsWith("2026-03-15 10:30\n进货 100 台"));
    n->tword->setText("100");
    // The search selects the first match of the word in the note.
    n->btnFindClick();
    EXPECT_EQ(n->bqNote->textCursor().selectedText(), QString("100"));

    QFile::remove(home() + "/note.rtf");
    // A folder at the file's path makes the write fail, and the failure is reported when the pad
    // closes.
    QDir().mkpath(home() + "/note.rtf");  // cannot be written
    n->reject();
    EXPECT_TRUE(msgs.lastText().startsWith("便签保存失败：")) << msgs.lastText().toStdString();
}

TEST_F(Tools, TemplateEditorStartsFromTheBuiltInLayoutAndPreviewsSamples) {
    auto* b = open<TF_Bbsj>();
    // A template's button is enabled only when a built-in layout exists for its base name.
    for (int i = 0; i < bbsjTemplates().size(); ++i)
        EXPECT_EQ(b->buttons.at(i)->isEnabled(), !documentDefaultLayout(TF_Bbsj::baseNameFor(bbsjTemplates().at(i))).isEmpty())
            << bbsjTemplates().at(i).caption.toStdString();
    ASSERT_TRUE(b->buttons.first()->isEnabled());

    // PassDocKind picks the template. Opening the editor for cgjh leaves the built-in layout in
    // report/cgjh.html, and the preview shows the sample goods.
    G.PassDocKind = "cgjh";
    auto* e = open<TF_Bbsj_Edit>();
    const QString path = home() + "/report/cgjh.html";
    EXPECT_EQ(readFile(path), documentDefaultLayout("cgjh"));
    EXPECT_TRUE(e->pnlPreview->toPlainText().contains("示例商品1"));
    EXPECT_TRUE(e->pnlPreview->toPlainText().contains("示例商品3"));
    // Changing the HTML re-renders the preview, which then lacks the built-in title.
    e->memoHtml->setPlainText("<p>{{comName}}</p><table><tr data-band=\"detail\"><td>{{g_name}}</td></tr></table>");
    EXPECT_FALSE(e->pnlPreview->toPlainText().contains("采购入库单"));
    EXPECT_TRUE(e->btnSaveClick());
    EXPECT_TRUE(readFile(path).startsWith("<p>{{comName}}</p>"));
    // Default puts the built-in layout back in the editor.
    e->btnDefaultClick();
    EXPECT_EQ(e->memoHtml->toPlainText(), documentDefaultLayout("cgjh"));
}

}  // namespace
