/*
 * Imports goods from a spreadsheet into a single class through a wizard: an intro page and a class
 * page go in front of the mapping and list pages of MappedImportDialog, and the overrides here
 * supply the goods rules for each row. candidates reads the column mapping into m_cols and builds
 * the rows; numberProblem, refusal, keys, plannedText and importRow all read those columns, so
 * candidates must run before them. beginPlan seeds the codes plannedText previews, while
 * beforeImport seeds the codes, the writer and the dictionary cache that importRow uses, and
 * afterImport drops the writer. Codes and names are matched without case as "sn:" and "name:" keys
 * in one set.
 */
#include "masterdata/spxxgl_import.h"

#include "core/workstations.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/uikit.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Target columns read as numbers, in the order their refusals are checked.
const char* const kNumberFields[] = {"g_kc", "g_hyj", "g_pjjj", "g_jj", "g_sj", "g_zdkc"};
// The enum values index m_cols.numbers, which candidates fills in the order of kNumberFields, so
// both lists must keep the same order.
enum NumberField { Kc, Hyj, Pjjj, Jj, Sj, Zdkc };

// The caption jxc_import gives a jxc_goods field, used to name the field in a number refusal.
QString captionOf(const QString& field) {
    return getSqlValue(QStringLiteral("select i_fieldname from jxc_import where i_tablename='jxc_goods' and i_fieldid=:f"),
                       {{QStringLiteral("f"), field}});
}

// Adds a right-aligned row of named buttons, appends each to out and returns the last one added;
// every caller passes at least one button.
QPushButton* addButtons(QWidget* page, QVBoxLayout* lay, const QList<QPair<QString, QString>>& buttons, QList<QPushButton*>& out) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const auto& b : buttons) {
        out << namedButton(page, b.first, b.second);
        row->addWidget(out.last());
    }
    lay->addLayout(row);
    return out.last();
}
}  // namespace

TF_Spxxgl_Import::TF_Spxxgl_Import(QWidget* parent)
    : MappedImportDialog({QStringLiteral("jxc_goods"), QStringLiteral("g_name"), QStringLiteral("商品资料"),
                          QStringLiteral("商品编号"), QString(), QStringLiteral("商品信息模板.xls"), QStringLiteral("Q_Goods")},
                         parent) {
    setObjectName(QStringLiteral("F_Spxxgl_Import"));
    setWindowTitle(QStringLiteral("导入商品信息"));

    introPage = new QWidget(pages);
    auto* il = new QVBoxLayout(introPage);
    il->addWidget(new QLabel(QStringLiteral("商品信息导入功能使用或明"), introPage));
    auto* text = new QLabel(QStringLiteral("1、按照<a href=\"t\">软件提供的Excel模板</a>整理商品资料，工作表的名称与文件名相同（不含扩展名）。<br>"
                                           "2、选择导入的商品类别，每次只能导入一个类别的商品。<br>"
                                           "3、打开文件，核对Excel字段与数据库字段的对应关系。<br>"
                                           "4、在列表中查看每行数据的导入状态，取消不需要导入的行，然后导入。"),
                            introPage);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("urlExcelIntro"));
    // Any link in the text opens the template, whatever its href.
    connect(text, &QLabel::linkActivated, this, [this] { guarded([this] { openTemplate(); }); });
    il->addWidget(text);
    il->addStretch();
    QList<QPushButton*> ib;
    addButtons(introPage, il, {{QStringLiteral("btnStart"), QStringLiteral("准备开始")}, {QStringLiteral("btnCancel0"), QStringLiteral("取消")}}, ib);
    btnStart = ib.at(0);
    // Inserting at 0 and then at 1 puts the intro and class pages in front of the pages the base
    // dialog already holds.
    pages->insertWidget(0, introPage);

    classPage = new QWidget(pages);
    auto* cl = new QVBoxLayout(classPage);
    cl->addWidget(new QLabel(QStringLiteral("第一步：选择导入类别"), classPage));
    classTree = new GoodsClassTree(classPage);
    classTree->setObjectName(QStringLiteral("DBTreeView"));
    // The tree reads its classes from its own query, ordered by gc_cid.
    m_classQuery = new DataQuery(QStringLiteral("ADOConn"), this);
    m_classQuery->setSql(QStringLiteral("select * from jxc_goodsclass order by gc_cid"));
    classTree->setClassQuery(m_classQuery);
    cl->addWidget(classTree);
    lblClass = new QLabel(QStringLiteral("所选类别："), classPage);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    cl->addWidget(lblClass);
    cl->addWidget(new QLabel(QStringLiteral("说明：每次只能导入一个类别的商品。"), classPage));
    QList<QPushButton*> cb;
    addButtons(classPage, cl,
               {{QStringLiteral("btnPrev0"), QStringLiteral("上一步")}, {QStringLiteral("btnCancel1"), QStringLiteral("取消")},
                {QStringLiteral("btnNextClass"), QStringLiteral("下一步")}},
               cb);
    btnNextClass = cb.at(2);
    pages->insertWidget(1, classPage);

    cbAutoSn = new QCheckBox(QStringLiteral("自动编号"), mapPage);
    cbAutoSn->setObjectName(QStringLiteral("cbAutoSn"));
    mapPage->layout()->addWidget(cbAutoSn);
    cbNoDupName = new QCheckBox(QStringLiteral("商品名称不允许重复"), listOptions);
    cbNoDupName->setObjectName(QStringLiteral("cbNoDupName"));
    listOptions->layout()->addWidget(cbNoDupName);

    connect(ib.at(1), &QPushButton::clicked, this, &QDialog::reject);
    connect(cb.at(1), &QPushButton::clicked, this, &QDialog::reject);
    // The start button opens the class page on a freshly loaded tree and selects the first item
    // without sub-classes; nthItem returning null past the last item ends the search, and
    // classClicked then updates the label and the next button.
    connect(btnStart, &QPushButton::clicked, this, [this] {
        pages->setCurrentWidget(classPage);
        classTree->reload();
        // The first class without sub-classes.
        for (int n = 0; QTreeWidgetItem* it = classTree->nthItem(n); ++n)
            if (it->childCount() == 0) {
                classTree->selectNth(n);
                break;
            }
        classClicked();
    });
    connect(cb.at(0), &QPushButton::clicked, this, [this] { pages->setCurrentWidget(introPage); });
    connect(classTree, &QTreeWidget::itemClicked, this, [this] { classClicked(); });
    // The next button calls the base FormActivate directly rather than this class's override, so
    // the options and state set on the intro and class pages carry into the mapping step.
    connect(btnNextClass, &QPushButton::clicked, this, [this] {
        MappedImportDialog::FormActivate();
        lblMapTitle->setText(QStringLiteral("第二步：请选择要导入的字段"));
    });
    connect(btnPrevList, &QPushButton::clicked, this, [this] { pages->setCurrentWidget(mapPage); });
    // Toggling the duplicate-name option rebuilds the preview, so its refusals show at once.
    connect(cbNoDupName, &QCheckBox::toggled, this, [this] { guarded([&] { refreshPreview(); }); });
}

void TF_Spxxgl_Import::FormActivate() {
    ImportInUse importing;
    // Activation clears jxc_importchk and the rows and list of an earlier run, defaults to
    // numbered codes with duplicate names allowed, and returns to the intro page.
    execSql(QStringLiteral("delete from jxc_importchk"));
    m_rows.clear();
    m_list.clear();
    cbAutoSn->setChecked(true);
    cbNoDupName->setChecked(false);
    pages->setCurrentWidget(introPage);
}

void TF_Spxxgl_Import::classClicked() {
    QTreeWidgetItem* it = classTree->currentItem();
    // Only a class without sub-classes can take the import; a parent class or no selection
    // disables the next button.
    if (!it || it->childCount() > 0) {
        btnNextClass->setEnabled(false);
        return;
    }
    m_gcCid = QString::number(classTree->selectedCid());
    m_gcSn = classTree->selectedSn();
    lblClass->setText(QStringLiteral("所选类别：") + classTree->selectedName());
    // The cid and code are stored even when the class code is empty, but the next button is
    // enabled only when there is a code.
    btnNextClass->setEnabled(!m_gcSn.isEmpty());
}

void TF_Spxxgl_Import::chooseClass(const QString& name) {
    // Selects by name and then applies the same checks as a click.
    classTree->selectByName(name);
    classClicked();
}

QVector<MappedRow> TF_Spxxgl_Import::candidates() {
    // The list and the import take the same rows: a trimmed name, and a trimmed code unless numbered.
    // The sheet columns of the mapping just read, looked up once for every row.
    m_cols.sn = columnOf(QStringLiteral("g_sn"));
    m_cols.name = columnOf(QStringLiteral("g_name"));
    m_cols.dw = columnOf(QStringLiteral("dw_name"));
    m_cols.gg = columnOf(QStringLiteral("gg_name"));
    m_cols.color = columnOf(QStringLiteral("color_name"));
    m_cols.sccs = columnOf(QStringLiteral("g_sccs"));
    m_cols.bz = columnOf(QStringLiteral("g_bz"));
    for (int i = 0; i < 6; ++i) m_cols.numbers[i] = columnOf(QString::fromLatin1(kNumberFields[i]));
    QVector<MappedRow> out;
    const bool autoSn = cbAutoSn->isChecked();
    // Provisional codes count up from the class's next code for every sheet row, skipped rows
    // included: with a next code of 1001 and an empty name in row 1, rows 0 and 2 get 1001 and
    // 1003. A next code that is not a plain number makes toLongLong return 0, so counting starts
    // at 0.
    qlonglong running = getNewGoodsSn(m_gcCid).toLongLong();
    for (int r = 0; r < m_rows.size(); ++r, ++running) {
        const QString name = cellAt(r, m_cols.name);
        const QString code = autoSn ? QString::number(running) : cellAt(r, m_cols.sn);
        // Rows lacking a name, or lacking a code when numbering is off, are left out of the
        // candidates.
        if (name.isEmpty() || code.isEmpty()) continue;
        out.append({r, QLatin1Char('[') + code + QLatin1Char(']') + name, code});
    }
    return out;
}

QString TF_Spxxgl_Import::numberProblem(int sheetRow) const {
    for (int i = 0; i < 6; ++i) {
        const QString text = cellAt(sheetRow, m_cols.numbers[i]);
        double v = 0;
        // Empty cells pass; the first of the six columns, in kNumberFields order, whose text
        // importNumber rejects gives the refusal.
        if (!text.isEmpty() && !importNumber(text, v))
            return QStringLiteral("导入失败,%1必须是数字!").arg(captionOf(QString::fromLatin1(kNumberFields[i])));
    }
    return {};
}

QSet<QString> TF_Spxxgl_Import::existingKeys() const {
    // Codes (and names) compare without case: codes are matched so elsewhere.
    QSet<QString> out;
    DataQuery q(QStringLiteral("ADOConn"));
    q.setSql(QStringLiteral("select g_sn,g_name from jxc_goods"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        out.insert(QStringLiteral("sn:") + q.asString(QStringLiteral("g_sn")).toLower());
        out.insert(QStringLiteral("name:") + q.asString(QStringLiteral("g_name")).toLower());
    }
    return out;
}

QString TF_Spxxgl_Import::refusal(const MappedRow& row, const QSet<QString>& known) const {
    // With numbered codes the code checks are skipped, since codes are assigned at import and pass
    // over those in use; otherwise an unsafe code is refused before an existing one, then, if
    // enabled, an existing name, and last the number checks.
    if (!cbAutoSn->isChecked()) {
        const QString why = goodsCodeProblem(row.code);
        if (!why.isEmpty()) return QStringLiteral("导入失败,") + why;
        if (known.contains(QStringLiteral("sn:") + row.code.toLower())) return QStringLiteral("导入失败,商品编号已经存在!");
    }
    if (cbNoDupName->isChecked() && known.contains(QStringLiteral("name:") + cellAt(row.sheetRow, m_cols.name).toLower()))
        return QStringLiteral("导入失败,商品名称已经存在!");
    return numberProblem(row.sheetRow);
}

QStringList TF_Spxxgl_Import::keys(const MappedRow& row) const {
    // Builds the same prefixed, lowercased keys as existingKeys, so a row's keys can be matched
    // against that set.
    return {QStringLiteral("sn:") + row.code.toLower(), QStringLiteral("name:") + cellAt(row.sheetRow, m_cols.name).toLower()};
}

void TF_Spxxgl_Import::beforeImport() {
    // m_nextCode restarts from the class's next code on each import, apart from m_planCode.
    m_nextCode = getNewGoodsSn(m_gcCid).toLongLong();
    NewGoodsOptions o;
    o.provisionalSn.clear();  // no ingredient lines to settle
    m_writer = std::make_unique<GoodsWriter>(o);
    m_dictionaries.clear();
    // The cache holds "table:name" entries for the unit, model and colour dictionaries; the prefix
    // gg maps to jxc_ggxh and the others to jxc_ plus the prefix. Unlike the goods keys, these
    // entries compare with case.
    for (const char* t : {"dw", "gg", "color"}) {
        const QString prefix = QString::fromLatin1(t);
        const QString table = prefix == QLatin1String("gg") ? QStringLiteral("jxc_ggxh") : QStringLiteral("jxc_") + prefix;
        DataQuery q(QStringLiteral("ADOConn"));
        q.setSql(QStringLiteral("select %1_name from %2").arg(prefix, table));
        q.open();
        for (q.first(); !q.eof(); q.next()) m_dictionaries.insert(table + QLatin1Char(':') + q.asString(prefix + QStringLiteral("_name")));
    }
}

// importRow needs the writer that beforeImport creates, so rows are written only between these two
// calls.
void TF_Spxxgl_Import::afterImport() { m_writer.reset(); }

void TF_Spxxgl_Import::beginPlan() { m_planCode = getNewGoodsSn(m_gcCid).toLongLong(); }

// Numbered codes as the import gives them: one per imported row, in order, passing over codes in use.
QString TF_Spxxgl_Import::plannedText(MappedRow& row, bool imported, const QSet<QString>& known) {
    if (!cbAutoSn->isChecked()) return row.listText;
    const QString name = cellAt(row.sheetRow, m_cols.name);
    // A row not imported is shown with an empty code, "[]" before the name, and uses up no code.
    if (!imported) return QStringLiteral("[]") + name;
    while (known.contains(QStringLiteral("sn:") + QString::number(m_planCode))) ++m_planCode;
    row.code = QString::number(m_planCode++);
    return QLatin1Char('[') + row.code + QLatin1Char(']') + name;
}

QString TF_Spxxgl_Import::importRow(MappedRow& row, const QSet<QString>& known) {
    const int r = row.sheetRow;
    // v starts at 0 before importNumber reads the cell.
    const auto number = [&](NumberField f) {
        double v = 0;
        importNumber(cellAt(r, m_cols.numbers[f]), v);
        return v;
    };
    if (cbAutoSn->isChecked()) {
        // Numbered codes pass over codes already in use.
        while (known.contains(QStringLiteral("sn:") + QString::number(m_nextCode))) ++m_nextCode;
        row.code = QString::number(m_nextCode++);
    }
    double p = number(Pjjj), h = number(Hyj);
    const double k = number(Kc);
    // When the Hyj and Kc cells are both non-zero, p becomes Hyj divided by Kc, rounded to cs_xsws
    // places: 100 and 8 give 12.5, replacing any Pjjj cell.
    if (h != 0 && k != 0) p = roundHalfAway(h / k, G.cs_xsws);
    double j = p;
    // The purchase price equals p unless the Jj column is mapped (an index of 0 or more); then a
    // zero on either side is filled from the other, so Jj 4 with no Pjjj gives both 4.
    if (m_cols.numbers[Jj] >= 0) {
        j = number(Jj);
        if (p == 0) p = j;
        if (j == 0) j = p;
    }
    // A zero Hyj is then derived as Kc times p: 10 and 3 give 30.
    if (p != 0 && k != 0 && h == 0) h = k * p;

    GoodsRecord g;
    g.sn = row.code;
    g.name = cellAt(r, m_cols.name);
    g.gcCid = m_gcCid;
    g.gcSn = m_gcSn;
    g.dwName = cellAt(r, m_cols.dw);
    g.ggName = cellAt(r, m_cols.gg);
    g.colorName = cellAt(r, m_cols.color);
    g.hjName = QStringLiteral("默认货架");
    g.sccs = cellAt(r, m_cols.sccs);
    g.bz = cellAt(r, m_cols.bz);
    g.zdkc = int(number(Zdkc));
    g.jj = j;
    g.pjjj = p;
    // All six sale prices take the single Sj cell.
    g.sj = g.sj1 = g.sj2 = g.sj3 = g.sj4 = g.sj5 = number(Sj);
    g.kc = k;
    g.hyj = h;
    // This relies on the writer created by beforeImport.
    m_writer->add(g);

    // The dictionaries learn the unit, model and colour texts they do not hold yet.
    const struct {
        QString text, table, prefix;
    } dicts[] = {{g.dwName, QStringLiteral("jxc_dw"), QStringLiteral("dw")},
                 {g.ggName, QStringLiteral("jxc_ggxh"), QStringLiteral("gg")},
                 {g.colorName, QStringLiteral("jxc_color"), QStringLiteral("color")}};
    for (const auto& d : dicts) {
        // The text goes into the cache before the insert, so later rows with the same text do not
        // add it again; each new entry takes its code from getNewSn.
        if (d.text.isEmpty() || m_dictionaries.contains(d.table + QLatin1Char(':') + d.text)) continue;
        m_dictionaries.insert(d.table + QLatin1Char(':') + d.text);
        execSql(QStringLiteral("insert into %1 (%2_sn,%2_name) values (:sn,:t)").arg(d.table, d.prefix),
                {{QStringLiteral("sn"), getNewSn(d.table, d.prefix + QStringLiteral("_sn"))}, {QStringLiteral("t"), d.text}});
    }
    // The returned list text carries the code actually assigned to the row.
    return QLatin1Char('[') + row.code + QLatin1Char(']') + g.name;
}
