/*
 * Builds the shared goods-editing dialog: a grid of goods fields, an optional ingredient section,
 * and two floating frames, a class tree and a goods picker, that lie over the form and stay hidden
 * until opened. The key table and the Return handler act on whichever frame is visible first and
 * fall back to the main form. Data comes from named queries on F_DataModule: Q_Plxx feeds the
 * ingredient grid, Q_Goods1 the picker and Q_GoodsClass the tree. Child forms receive values
 * through globals in G, set just before the child opens and restored or cleared after it returns.
 */
#include "masterdata/goodsdialog.h"
#include "core/keytable.h"

#include "core/appglobals.h"
#include "core/datagrid.h"
#include "core/datamodule.h"
#include "core/forms.h"
#include "core/helpers.h"
#include "core/prompts.h"
#include "core/uikit.h"
#include "masterdata/color.h"
#include "masterdata/dwgl.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsops.h"
#include "masterdata/hjxx.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl_sele.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each marker text is matched at index 0 of its combo. comboValue treats the marker as no value,
// and the change handlers open the matching dictionary when that item is activated.
const QString kAddUnit = QStringLiteral("增加新单位...");
const QString kAddColor = QStringLiteral("增加新颜色...");
const QString kAddShelf = QStringLiteral("增加新货架...");

// Creates a named line edit whose maxLength caps typed input, e.g. 20 characters for g_sn.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Creates a number field without spin buttons, with a range of ±1e12 and two decimals. The C
// locale and the hidden group separator keep the text as plain digits with '.' as the decimal
// point on any system locale.
QDoubleSpinBox* numberEdit(QWidget* parent, const char* name) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setRange(-1e12, 1e12);
    e->setDecimals(2);
    e->setLocale(QLocale::c());
    e->setGroupSeparatorShown(false);
    return e;
}

QComboBox* comboBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // A minimum of 8 characters keeps an empty combo from collapsing before its items are filled.
    c->setMinimumContentsLength(8);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// Keeps the caller's FormMode and PassGoodsSn while the ingredient dialog uses them.
struct PassScope {
    QString mode, goods;
    // Saves the current globals before overwriting them, so nested scopes restore in reverse
    // order.
    PassScope(const QString& m, const QString& g) : mode(G.FormMode), goods(G.PassGoodsSn) {
        G.FormMode = m;
        G.PassGoodsSn = g;
    }
    // Runs on every exit from the enclosing block, including an early return, so the globals never
    // keep the ingredient values afterwards.
    ~PassScope() {
        G.FormMode = mode;
        G.PassGoodsSn = goods;
    }
};

}  // namespace

GoodsDialogBase::GoodsDialogBase(QWidget* parent) : QDialog(parent) {
    // F5 and Esc check the goods picker before the class frame. Esc with neither frame open closes
    // the dialog. Return confirms inside a frame, clicks a focused push button, and otherwise
    // moves focus on.
    keyTable(this)
        ->on(Qt::Key_F5, QStringLiteral("保存（配料面板打开时：确定配料）"),
             [this] {
                 if (RzPanel_Goods->isVisible()) btnOK2Click();
                 else btnSaveClick();
             })
        .on(Qt::Key_Escape, QStringLiteral("关闭配料或类别面板，没有面板时关闭窗口"),
            [this] {
                if (RzPanel_Goods->isVisible()) btnGExitClick();
                else if (RzPanel_Class->isVisible()) btnClassExitClick();
                else reject();
            })
        .on(Qt::Key_Return, QStringLiteral("移到下一栏（类别或配料面板中：确定）"), [this] {
            QWidget* f = focusWidget();
            if (f && RzPanel_Class->isAncestorOf(f)) btnClassOKClick();
            else if (f && RzPanel_Goods->isAncestorOf(f)) btnOK2Click();
            else if (auto* b = qobject_cast<QPushButton*>(f)) b->click();
            else focusNextChild();  // Enter moves on to the next field
        });

    auto* main = new QVBoxLayout(this);
    // SetFixedSize makes the window follow the layout's size hint, so hiding the ingredient box or
    // the optional row shrinks the dialog. resizeEvent then repositions the frames.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // ---- 商品信息
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    info->setObjectName(QStringLiteral("RzGroupBox_Info"));
    auto* grid = new QGridLayout(info);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    gc_name = lineEdit(info, "gc_name", 64);
    gc_name->setReadOnly(true);
    gc_name->setToolTip(QStringLiteral("请点击红色按钮,选择商品分类!"));
    // The field is read-only, so its clicks are caught in eventFilter, which opens the class
    // frame.
    gc_name->installEventFilter(this);
    btnClass = new QPushButton(QStringLiteral("…"), info);
    btnClass->setObjectName(QStringLiteral("btnClass"));
    btnClass->setAutoDefault(false);
    btnClass->setFixedWidth(28);
    btnClass->setToolTip(QStringLiteral("请点击红色按钮,选择商品分类!"));
    btnClass->setStyleSheet(QStringLiteral("QPushButton { background: #d9342b; color: white; font-weight: bold; }"));
    auto* classBox = new QHBoxLayout;
    classBox->setSpacing(2);
    classBox->addWidget(gc_name, 1);
    classBox->addWidget(btnClass);

    g_sn = lineEdit(info, "g_sn", 20);
    g_name = lineEdit(info, "g_name", 32);
    gg_name = lineEdit(info, "gg_name", 32);
    ComDw = comboBox(info, "ComDw");
    comColor = comboBox(info, "comColor");
    comHjxx = comboBox(info, "comHjxx");
    g_sccs = lineEdit(info, "g_sccs", 32);
    g_bz = lineEdit(info, "g_bz", 32);
    // An integer field limited to 0..999999, so no negative stock minimum can be typed.
    g_zdkc = new QSpinBox(info);
    g_zdkc->setObjectName(QStringLiteral("g_zdkc"));
    g_zdkc->setButtonSymbols(QAbstractSpinBox::NoButtons);
    g_zdkc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g_zdkc->setRange(0, 999999);
    g_jj = numberEdit(info, "g_jj");
    g_sj = numberEdit(info, "g_sj");
    g_sj1 = numberEdit(info, "g_sj1");
    g_sj2 = numberEdit(info, "g_sj2");
    g_sj3 = numberEdit(info, "g_sj3");
    g_sj4 = numberEdit(info, "g_sj4");
    g_sj5 = numberEdit(info, "g_sj5");
    g_kc = numberEdit(info, "g_kc");
    g_pjjj = numberEdit(info, "g_pjjj");
    tcbze = numberEdit(info, "tcbze");
    chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"), info);
    chkZp->setObjectName(QStringLiteral("chkZp"));

    // Each pair takes two grid columns: the label goes in col*2 and the field in col*2+1, so
    // addPair(3, 2, ...) fills columns 4 and 5. fieldLayout replaces the field widget for
    // composite fields, and labelOut hands back the label so it can be hidden later.
    auto addPair = [&](int row, int col, const QString& caption, QWidget* field, QLabel** labelOut = nullptr,
                       QLayout* fieldLayout = nullptr) {
        auto* l = new QLabel(caption, info);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (field) l->setBuddy(field);
        grid->addWidget(l, row, col * 2);
        if (fieldLayout)
            grid->addLayout(fieldLayout, row, col * 2 + 1);
        else
            grid->addWidget(field, row, col * 2 + 1);
        if (labelOut) *labelOut = l;
    };
    addPair(0, 0, QStringLiteral("所属类别："), gc_name, nullptr, classBox);
    addPair(0, 1, QStringLiteral("商品编号："), g_sn);
    addPair(0, 2, QStringLiteral("商品名称："), g_name);
    addPair(1, 0, QStringLiteral("规格型号："), gg_name);
    addPair(1, 1, QStringLiteral("单位："), ComDw);
    addPair(1, 2, QStringLiteral("备注："), g_bz);
    // The optional fields share one row, which disappears when the settings hide all three.
    addPair(2, 0, QStringLiteral("商品颜色："), comColor, &lColor);
    addPair(2, 1, QStringLiteral("所在货架："), comHjxx, &lHuojia);
    addPair(2, 2, QStringLiteral("产品产地："), g_sccs, &lChandi);
    addPair(3, 0, QStringLiteral("库存下限："), g_zdkc);
    addPair(3, 1, QStringLiteral("预设进价："), g_jj);
    addPair(3, 2, QStringLiteral("预设售价："), g_sj);
    addPair(4, 0, QStringLiteral("一级批发价："), g_sj1);
    addPair(4, 1, QStringLiteral("二级批发价："), g_sj2);
    addPair(4, 2, QStringLiteral("三级批发价："), g_sj3);
    addPair(5, 0, QStringLiteral("四级批发价："), g_sj4);
    addPair(5, 1, QStringLiteral("五级批发价："), g_sj5);
    // Row 5 has only two pairs, so the checkbox takes column 5, the field column of the third
    // pair.
    grid->addWidget(chkZp, 5, 5);
    addPair(6, 0, QStringLiteral("期初库存："), g_kc);
    addPair(6, 1, QStringLiteral("商品均价："), g_pjjj);
    addPair(6, 2, QStringLiteral("成本总额："), tcbze);
    // These labels exist only after addPair has run, so they are named here.
    lColor->setObjectName(QStringLiteral("lColor"));
    lHuojia->setObjectName(QStringLiteral("lHuojia"));
    lChandi->setObjectName(QStringLiteral("lChandi"));
    // Columns 1, 3 and 5 hold the fields; the even columns hold labels.
    for (int c : {1, 3, 5}) grid->setColumnMinimumWidth(c, 150);
    main->addWidget(info);

    auto* middle = new QHBoxLayout;
    chkTssp = new QCheckBox(QStringLiteral("该商品由其他配料组成"), this);
    chkTssp->setObjectName(QStringLiteral("chkTssp"));
    btnUpload = namedButton(this, "btnUpload", QStringLiteral("点击查看或上传照片"), QStyle::SP_FileDialogContentsView);
    middle->addWidget(chkTssp);
    middle->addStretch();
    middle->addWidget(btnUpload);
    main->addLayout(middle);

    // ---- 配料信息
    RzGroupBox_Pl = new QGroupBox(QStringLiteral("配料信息"), this);
    RzGroupBox_Pl->setObjectName(QStringLiteral("RzGroupBox_Pl"));
    auto* pl = new QVBoxLayout(RzGroupBox_Pl);
    auto* plBar = new QHBoxLayout;
    auto* lsp = new QLabel(QStringLiteral("商品编号："), RzGroupBox_Pl);
    // Its text filters the picker through a LIKE search in showGoodsPicker.
    tspbh = lineEdit(RzGroupBox_Pl, "tspbh", 32);
    tspbh->setToolTip(QStringLiteral("输入商品编号、名称或简码查找配料"));
    refuseSearchCharacters(tspbh);
    btnGoodsSele = new QPushButton(QStringLiteral("…"), RzGroupBox_Pl);
    btnGoodsSele->setObjectName(QStringLiteral("btnGoodsSele"));
    btnGoodsSele->setAutoDefault(false);
    btnGoodsSele->setFixedWidth(28);
    btnAddOld = namedButton(RzGroupBox_Pl, "btnAddOld", QStringLiteral("添加"), QStyle::SP_FileDialogNewFolder);
    btnModi = namedButton(RzGroupBox_Pl, "btnModi", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDele = namedButton(RzGroupBox_Pl, "btnDele", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnInOut = namedButton(RzGroupBox_Pl, "btnInOut", QStringLiteral("从现有成品复制"), QStyle::SP_FileLinkIcon);
    btnImport = namedButton(RzGroupBox_Pl, "btnImport", QStringLiteral("导入"), QStyle::SP_ArrowDown);
    plBar->addWidget(lsp);
    plBar->addWidget(tspbh);
    plBar->addWidget(btnGoodsSele);
    plBar->addSpacing(12);
    for (QPushButton* b : {btnAddOld, btnModi, btnDele, btnInOut, btnImport}) plBar->addWidget(b);
    plBar->addStretch();
    pl->addLayout(plBar);
    // Bound to Q_Plxx, which openPlxx fills; the pl_sl column is summed.
    cxGridPl = new DataGrid(RzGroupBox_Pl);
    cxGridPl->setObjectName(QStringLiteral("cxGridPl"));
    cxGridPl->setQuickFilterVisible(false);
    cxGridPl->setQuery(F_DataModule->query(QStringLiteral("Q_Plxx")));
    cxGridPl->setColumns({GridColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), GridFormat::Text, 110),
                          GridColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), GridFormat::Text, 180),
                          GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 60),
                          GridColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 120),
                          GridColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), GridFormat::Quantity, 80)});
    cxGridPl->setSumColumns({QStringLiteral("pl_sl")});
    cxGridPl->setFixedHeight(140);  // the dialog with its ingredients stays within a 768-pixel screen
    pl->addWidget(cxGridPl);
    main->addWidget(RzGroupBox_Pl);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnSave = namedButton(this, "btnSave", QStringLiteral("保存(F5)"), QStyle::SP_DialogSaveButton);
    btnExit = namedButton(this, "btnExit", QStringLiteral("退出(Esc)"), QStyle::SP_DialogCloseButton);
    btnSave->setMinimumWidth(96);
    btnExit->setMinimumWidth(96);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnExit);
    main->addLayout(bottom);

    // ---- class panel (over the form, hidden until needed)
    RzPanel_Class = new QFrame(this);
    RzPanel_Class->setObjectName(QStringLiteral("RzPanel_Class"));
    RzPanel_Class->setFrameShape(QFrame::StyledPanel);
    RzPanel_Class->setAutoFillBackground(true);
    auto* cp = new QVBoxLayout(RzPanel_Class);
    cp->addWidget(new QLabel(QStringLiteral("选择商品类别："), RzPanel_Class));
    DBTreeView = new GoodsClassTree(RzPanel_Class);
    // The tree asks for the same goods right as saving before it changes any class.
    DBTreeView->changeGuard = [this] { return requireGoodsRight(callerName()); };
    DBTreeView->setClassQuery(F_DataModule->query(QStringLiteral("Q_GoodsClass")));
    cp->addWidget(DBTreeView, 1);
    auto* cpb = new QHBoxLayout;
    btnClassMenu = namedButton(RzPanel_Class, "btnClassMenu", QStringLiteral("操作"), QStyle::SP_FileDialogListView);
    btnClassOK = namedButton(RzPanel_Class, "btnClassOK", QStringLiteral("确认"), QStyle::SP_DialogApplyButton);
    btnClassExit = namedButton(RzPanel_Class, "btnClassExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    cpb->addWidget(btnClassMenu);
    cpb->addWidget(btnClassOK);
    cpb->addWidget(btnClassExit);
    cp->addLayout(cpb);
    // Only an initial size; placePanels fits it to the dialog before each showing.
    RzPanel_Class->resize(300, 360);
    RzPanel_Class->hide();
    // The three actions are enabled or disabled by setTreeButton just before each popup.
    classMenu = new QMenu(this);
    classMenu->setObjectName(QStringLiteral("PopupMenu1"));
    btnAdd = classMenu->addAction(QStringLiteral("创建类别(&X)"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDel = classMenu->addAction(QStringLiteral("删除类别(&Z)"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnRename = classMenu->addAction(QStringLiteral("重命名(&Y)"));
    btnRename->setObjectName(QStringLiteral("btnRename"));

    // ---- goods picker panel of the ingredients
    RzPanel_Goods = new QFrame(this);
    RzPanel_Goods->setObjectName(QStringLiteral("RzPanel_Goods"));
    RzPanel_Goods->setFrameShape(QFrame::StyledPanel);
    RzPanel_Goods->setAutoFillBackground(true);
    auto* gp = new QVBoxLayout(RzPanel_Goods);
    cxGridGoods = new DataGrid(RzPanel_Goods);
    cxGridGoods->setObjectName(QStringLiteral("cxGridGoods"));
    cxGridGoods->setQuickFilterVisible(false);
    cxGridGoods->setQuery(F_DataModule->query(QStringLiteral("Q_Goods1")));
    cxGridGoods->setColumns({GridColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), GridFormat::Text, 110),
                             GridColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), GridFormat::Text, 200),
                             GridColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), GridFormat::Text, 60),
                             GridColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), GridFormat::Text, 120)});
    gp->addWidget(cxGridGoods, 1);
    auto* gpb = new QHBoxLayout;
    gpb->addStretch();
    btnOK2 = namedButton(RzPanel_Goods, "btnOK2", QStringLiteral("确定(F5)"), QStyle::SP_DialogApplyButton);
    btnGExit = namedButton(RzPanel_Goods, "btnGExit", QStringLiteral("退出(Esc)"), QStyle::SP_DialogCloseButton);
    gpb->addWidget(btnOK2);
    gpb->addWidget(btnGExit);
    gp->addLayout(gpb);
    RzPanel_Goods->resize(560, 300);
    RzPanel_Goods->hide();

    // ---- wiring
    connect(btnSave, &QPushButton::clicked, this, &GoodsDialogBase::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &GoodsDialogBase::btnExitClick);
    connect(btnClass, &QPushButton::clicked, this, &GoodsDialogBase::btnClassClick);
    connect(btnClassOK, &QPushButton::clicked, this, &GoodsDialogBase::btnClassOKClick);
    connect(btnClassExit, &QPushButton::clicked, this, &GoodsDialogBase::btnClassExitClick);
    connect(btnClassMenu, &QPushButton::clicked, this, &GoodsDialogBase::btnClassMenuClick);
    connect(btnAdd, &QAction::triggered, this, &GoodsDialogBase::btnAddClick);
    connect(btnRename, &QAction::triggered, this, &GoodsDialogBase::btnRenameClick);
    connect(btnDel, &QAction::triggered, this, &GoodsDialogBase::btnDelClick);
    connect(DBTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { btnClassOKClick(); });
    // Right-click first makes the item under the cursor current so the menu acts on it. pos is in
    // viewport coordinates, hence the mapping through the viewport.
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (auto* item = DBTreeView->itemAt(pos)) DBTreeView->setCurrentItem(item);
        setTreeButton();
        classMenu->popup(DBTreeView->viewport()->mapToGlobal(pos));
    });
    // m_gcCid is kept as text, so the renamed cid is converted before comparison. Only a rename of
    // the class currently chosen updates the field.
    connect(DBTreeView, &GoodsClassTree::classRenamed, this, [this](int cid) {
        if (QString::number(cid) == m_gcCid) gc_name->setText(DBTreeView->selectedName());
    });
    connect(chkTssp, &QCheckBox::clicked, this, &GoodsDialogBase::chkTsspClick);
    connect(btnUpload, &QPushButton::clicked, this, &GoodsDialogBase::btnUploadClick);
    // activated fires only on a user choice, so selecting an index in code never opens a
    // dictionary.
    connect(ComDw, &QComboBox::activated, this, &GoodsDialogBase::ComDwChange);
    connect(comColor, &QComboBox::activated, this, &GoodsDialogBase::comColorChange);
    connect(comHjxx, &QComboBox::activated, this, &GoodsDialogBase::comHjxxChange);
    // Quantity and average cost drive the total, and an edited total drives the average back.
    // m_costBusy stops each update from triggering the other.
    connect(g_kc, &QDoubleSpinBox::valueChanged, this, [this] { recalcTotalCost(); });
    connect(g_pjjj, &QDoubleSpinBox::valueChanged, this, [this] { recalcTotalCost(); });
    connect(tcbze, &QDoubleSpinBox::valueChanged, this, [this] { recalcAverageCost(); });
    connect(btnAddOld, &QPushButton::clicked, this, &GoodsDialogBase::btnAddOldClick);
    connect(btnGoodsSele, &QPushButton::clicked, this, &GoodsDialogBase::btnGoodsSeleClick);
    connect(btnInOut, &QPushButton::clicked, this, &GoodsDialogBase::btnInOutClick);
    connect(btnModi, &QPushButton::clicked, this, &GoodsDialogBase::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &GoodsDialogBase::btnDeleClick);
    connect(btnImport, &QPushButton::clicked, this, &GoodsDialogBase::btnImportClick);
    // textEdited fires only on typing, so setting the text in code does not rerun the picker
    // query.
    connect(tspbh, &QLineEdit::textEdited, this, &GoodsDialogBase::tspbhKeyUp);
    connect(btnOK2, &QPushButton::clicked, this, &GoodsDialogBase::btnOK2Click);
    connect(btnGExit, &QPushButton::clicked, this, &GoodsDialogBase::btnGExitClick);
    connect(cxGridGoods, &DataGrid::rowDoubleClicked, this, [this](int) { btnOK2Click(); });
    connect(cxGridPl, &DataGrid::rowDoubleClicked, this, [this](int) { btnModiClick(); });
}

// ---- small pieces -------------------------------------------------------------------------------

int GoodsDialogBase::openChild(QDialog* child) {
    // Raises the child depth while the child is shown. The local Leave object lowers it on any
    // exit from this function.
    ++m_childDepth;
    struct Leave { int& d; ~Leave() { --d; } } leave{m_childDepth};
    return showForm(child);
}

// Returns an empty string when nothing is selected or the marker item is selected; otherwise the
// item text trimmed, e.g. " box " gives "box".
QString GoodsDialogBase::comboValue(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0) return QString();
    const QString t = combo->itemText(i);
    if (t == kAddUnit || t == kAddColor || t == kAddShelf) return QString();
    return t.trimmed();
}

// Selects an item with the combo's signals blocked. An empty text clears the selection.
void GoodsDialogBase::selectComboText(QComboBox* combo, const QString& text) {
    QSignalBlocker block(combo);
    const QString want = text.trimmed();
    if (want.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    // The search starts at 1, skipping the marker at index 0, so a text equal to a marker never
    // matches it.
    for (int i = 1; i < combo->count(); ++i) {
        if (combo->itemText(i) == want) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // The entry was deleted from its list since: keep the goods' own text rather than lose it on save.
    combo->addItem(want);
    combo->setCurrentIndex(combo->count() - 1);
}

void GoodsDialogBase::fillCombos(bool selectFirstShelf) {
    // Shelves are listed by id, while colours and units are listed by id descending.
    fillCombo(comHjxx, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), kAddShelf, QStringLiteral("0"),
              QStringLiteral("id"));
    {
        QSignalBlocker block(comHjxx);
        // With selectFirstShelf and at least one shelf, index 1 is chosen, the first entry after
        // index 0; otherwise nothing is selected.
        comHjxx->setCurrentIndex(selectFirstShelf && comHjxx->count() > 1 ? 1 : -1);
    }
    fillCombo(comColor, QStringLiteral("jxc_color"), QStringLiteral("color_name"), kAddColor, QStringLiteral("0"),
              QStringLiteral("id desc"));
    fillCombo(ComDw, QStringLiteral("jxc_dw"), QStringLiteral("dw_name"), kAddUnit, QStringLiteral("0"),
              QStringLiteral("id desc"));
    // Colour and unit are always left unselected and are set later from the goods row, if at all.
    QSignalBlocker b1(comColor), b2(ComDw);
    comColor->setCurrentIndex(-1);
    ComDw->setCurrentIndex(-1);
}

void GoodsDialogBase::applyFormats() {
    // Applies the application's money and quantity formats on top of the defaults set by
    // numberEdit.
    for (QDoubleSpinBox* e : {g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, g_pjjj, tcbze}) setMoneyEditFormat(e);
    setQtyEditFormat(g_kc);
    cxGridPl->setColumnFormat(QStringLiteral("pl_sl"), GridFormat::Quantity);
}

// Joins each ingredient line to jxc_goods for its name, unit and spec, limited to lines of
// productSn. With ownLinesOnly, only lines whose a_name is the current admin are shown. Ordering
// by a.id keeps the lines in insertion order.
void GoodsDialogBase::openPlxx(const QString& productSn, bool ownLinesOnly) {
    QString sql = QStringLiteral(
        "select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where a.pl_gsn=b.g_sn and a.g_sn=:p");
    QVariantMap params{{QStringLiteral("p"), productSn}};
    if (ownLinesOnly) {
        sql += QStringLiteral(" and a.a_name=:admin");
        params.insert(QStringLiteral("admin"), G.CurrentAdmin);
    }
    sql += QStringLiteral(" order by a.id");
    openQuery(F_DataModule->query(QStringLiteral("Q_Plxx")), sql, params);
}

void GoodsDialogBase::setVisible() {
    // Each of the three settings shows or hides one label together with its field.
    const bool colour = G.isOn(QStringLiteral("cs_ys"));
    const bool shelf = G.isOn(QStringLiteral("cs_huojia"));
    const bool origin = G.isOn(QStringLiteral("cs_chandi"));
    lColor->setVisible(colour);
    comColor->setVisible(colour);
    lHuojia->setVisible(shelf);
    comHjxx->setVisible(shelf);
    lChandi->setVisible(origin);
    g_sccs->setVisible(origin);
}

void GoodsDialogBase::setTreeButton() {
    // The tree enables or disables the three class actions for its current selection.
    DBTreeView->enableClassActions(btnAdd, btnRename, btnDel);
}

// Keeps the shown class name, its sn and its cid together. Passing empty strings clears the chosen
// class.
void GoodsDialogBase::setChosenClass(const QString& name, const QString& sn, const QString& cid) {
    gc_name->setText(name);
    m_gcSn = sn;
    m_gcCid = cid;
}

// Total cost = average × quantity, e.g. 12.50 × 4 = 50.00. The busy flag stops the total's change
// signal from recomputing the average.
void GoodsDialogBase::recalcTotalCost() {
    if (m_costBusy) return;
    m_costBusy = true;
    tcbze->setValue(g_pjjj->value() * g_kc->value());
    m_costBusy = false;
}

// Divides only when total and quantity are both non-zero, e.g. 50 / 4 = 12.5. This avoids a
// division by zero and keeps the average when the total is cleared.
void GoodsDialogBase::recalcAverageCost() {
    if (m_costBusy) return;
    if (tcbze->value() != 0 && g_kc->value() != 0) {
        m_costBusy = true;
        g_pjjj->setValue(tcbze->value() / g_kc->value());
        m_costBusy = false;
    }
}

void GoodsDialogBase::placePanels() {
    // The class frame opens just below the class field.
    const QPoint classAt = gc_name->mapTo(this, QPoint(0, gc_name->height()));
    // The panel never reaches past the dialog: a short dialog gets a shorter tree, not hidden buttons.
    RzPanel_Class->resize(qMin(300, width() - 8), qMin(360, height() - 8));
    // The qMax(0, …) bound pins the frame to 0 when it is wider than the dialog. For example, a
    // 700-wide dialog with a 300-wide frame and the field at x 500 puts the frame at x 400.
    RzPanel_Class->move(qBound(0, classAt.x(), qMax(0, width() - RzPanel_Class->width())),
                        qBound(0, classAt.y(), qMax(0, height() - RzPanel_Class->height())));
    // The picker lies over the ingredient lines, below the search box that filters it.
    const QWidget* anchor = RzGroupBox_Pl->isVisible() ? static_cast<QWidget*>(cxGridPl) : chkTssp;
    const QPoint goodsAt = anchor->mapTo(this, QPoint(0, 0));
    // The picker takes the space below its anchor but is at least 200 high. A 600-high dialog with
    // the anchor at y 450 gets 200, not 142, and the bound moves it up to y 400.
    const int h = qMax(200, height() - goodsAt.y() - 8);
    RzPanel_Goods->resize(qMin(620, width() - 16), h);
    RzPanel_Goods->move(qBound(0, goodsAt.x(), qMax(0, width() - RzPanel_Goods->width())),
                        qBound(0, goodsAt.y(), qMax(0, height() - h)));
}

bool GoodsDialogBase::eventFilter(QObject* watched, QEvent* e) {
    // Returning true consumes the press, so the read-only field itself never handles it.
    if (watched == gc_name && e->type() == QEvent::MouseButtonPress) {
        btnClassClick();  // the class field opens the class panel like its button
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void GoodsDialogBase::resizeEvent(QResizeEvent* e) {
    // The base handler runs first so width() and height() already hold the new size.
    QDialog::resizeEvent(e);
    placePanels();
}

void GoodsDialogBase::keyPressEvent(QKeyEvent* e) {
    // Keys the table does not take fall through to QDialog's own handling.
    if (keyTable(this)->dispatch(e)) return;
    QDialog::keyPressEvent(e);
}

// ---- handlers -----------------------------------------------------------------------------------

void GoodsDialogBase::btnSaveClick() {
    // The right check runs before guarded, so a refused save does nothing further.
    if (!requireGoodsRight(callerName())) return;
    guarded([&] { saveValue(); });
}

void GoodsDialogBase::btnExitClick() { reject(); }

void GoodsDialogBase::showClassPanel() {
    // Positions the frame before showing it and raises it above the form's widgets, since it sits
    // outside the layout. Focus goes to the tree so Return and the arrow keys work there.
    placePanels();
    RzPanel_Class->show();
    RzPanel_Class->raise();
    DBTreeView->setFocus();
}

void GoodsDialogBase::btnClassClick() {
    guarded([&] {
        DataQuery* q = DBTreeView->classQuery();
        // Without an open, non-empty class query there is nothing to pick, so a message appears
        // instead of the frame.
        if (!q->isOpen() || q->isEmpty()) {
            msgInfo(QStringLiteral("请添加商品类别！"));
            return;
        }
        showClassPanel();
    });
}

void GoodsDialogBase::btnClassOKClick() {
    guarded([&] { setGoodsSN(); });
}

void GoodsDialogBase::btnClassExitClick() { RzPanel_Class->hide(); }

void GoodsDialogBase::btnClassMenuClick() {
    setTreeButton();
    classMenu->popup(btnClassMenu->mapToGlobal(QPoint(0, btnClassMenu->height())));
}

void GoodsDialogBase::btnAddClick() {
    guarded([&] { DBTreeView->createClass(); });
}

void GoodsDialogBase::btnRenameClick() { DBTreeView->beginRename(); }

void GoodsDialogBase::btnDelClick() {
    guarded([&] {
        // The chosen class is cleared only when the deletion succeeded and its cid can no longer
        // be found in the tree. Deleting another class leaves it alone.
        if (DBTreeView->deleteSelected(true) && !m_gcCid.isEmpty() && !DBTreeView->itemByCid(m_gcCid.toInt()))
            setChosenClass(QString(), QString(), QString());  // the chosen class is gone
    });
}

void GoodsDialogBase::chkTsspClick() {
    // The picker's anchor depends on whether the ingredient box is visible, so the frames are
    // placed again.
    RzGroupBox_Pl->setVisible(chkTssp->isChecked());
    placePanels();
}

void GoodsDialogBase::btnUploadClick() {
    guarded([&] {
        // A typed goods code is required. goodsCodeProblem then validates the code actually used,
        // and its message stops the upload.
        QString code = g_sn->text().trimmed();
        if (code.isEmpty()) {
            msgInfo(QStringLiteral("请输入商品编号！"));
            return;
        }
        // The modify dialog keeps the picture under the saved code until a new code is saved.
        if (G.PassResult != QLatin1String("-1") && !G.PassResult.isEmpty()) code = G.PassResult;
        const QString problem = goodsCodeProblem(code);
        if (!problem.isEmpty()) {
            msgInfo(problem);
            return;
        }
        // The picture form receives the code through PassCaller, which is cleared once the form
        // returns.
        G.PassCaller = code;
        openChild(form<TF_Spxxgl_Pic>());
        G.PassCaller.clear();
    });
}

void GoodsDialogBase::openDictionary(QComboBox* combo, int which) {
    {
        QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
    // GoodsAddCaller tells the dictionary form which dialog opened it; it is cleared once that
    // form returns. which selects 0 for units, 1 for colours, anything else for shelves.
    G.GoodsAddCaller = callerName();
    if (which == 0)
        openChild(form<TF_Dwgl>());
    else if (which == 1)
        openChild(form<TF_Color>());
    else
        openChild(form<TF_HJxx>());
    G.GoodsAddCaller.clear();
}

void GoodsDialogBase::ComDwChange(int index) {
    guarded([&] {
        // An empty unit combo only shows a message; an activated marker item opens the unit
        // dictionary.
        if (ComDw->count() == 0) {
            msgInfo(QStringLiteral("请添加商品单位！"));
            return;
        }
        if (index == 0 && ComDw->itemText(0) == kAddUnit) openDictionary(ComDw, 0);
    });
}

void GoodsDialogBase::comColorChange(int index) {
    guarded([&] {
        if (index == 0 && comColor->itemText(0) == kAddColor) openDictionary(comColor, 1);
    });
}

void GoodsDialogBase::comHjxxChange(int index) {
    guarded([&] {
        if (index == 0 && comHjxx->itemText(0) == kAddShelf) openDictionary(comHjxx, 2);
    });
}

// ---- ingredients --------------------------------------------------------------------------------

namespace {

// kPickerKits adds g_tssp<>0 to the same filter; btnInOut uses it to list goods whose ingredients
// can be copied.
const QString kPickerAll = QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0");
const QString kPickerKits = QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_tssp<>0");

}  // namespace

void GoodsDialogBase::showGoodsPicker(const QString& sql) {
    QString text = sql;
    QVariantMap params;
    // The same :k parameter matches name, g_jm or g_sn anywhere, with '\' as the LIKE escape
    // character.
    const QString key = tspbh->text().trimmed();
    if (!key.isEmpty()) {
        text += QStringLiteral(" and (g_name like :k escape '\\' or g_jm like :k escape '\\' or g_sn like :k escape '\\')");
        params.insert(QStringLiteral("k"), likeAnywhere(key));
    }
    text += QStringLiteral(" order by g_sn");
    openQuery(F_DataModule->query(QStringLiteral("Q_Goods1")), text, params);
    placePanels();
    RzPanel_Goods->show();
    RzPanel_Goods->raise();
    // The first row is selected so F5, Return or double-click has a row to confirm.
    if (F_DataModule->query(QStringLiteral("Q_Goods1"))->recordCount() > 0) cxGridGoods->selectRow(0);
}

void GoodsDialogBase::btnAddOldClick() {
    guarded([&] {
        // Mode "0" means the pick adds one ingredient through TF_Spxxgl_Sele; mode "1" means it
        // copies ingredient lines from another product.
        m_pickerMode = QStringLiteral("0");
        showGoodsPicker(kPickerAll);
    });
}

void GoodsDialogBase::btnGoodsSeleClick() { btnAddOldClick(); }

void GoodsDialogBase::btnInOutClick() {
    guarded([&] {
        m_pickerMode = QStringLiteral("1");
        showGoodsPicker(kPickerKits);
    });
}

void GoodsDialogBase::tspbhKeyUp() {
    // The query is rerun with the filter of the current mode, so typing keeps the picker in copy
    // mode when it was opened that way.
    guarded([&] { showGoodsPicker(m_pickerMode == QLatin1String("1") ? kPickerKits : kPickerAll); });
}

void GoodsDialogBase::btnOK2Click() {
    if (!requireGoodsRight(callerName())) return;
    guarded([&] {
        DataQuery* goods = F_DataModule->query(QStringLiteral("Q_Goods1"));
        if (!goods->isOpen() || goods->isEmpty()) return;
        // Uses the grid's current row and falls back to the query's record number when the grid
        // has none.
        const int row = cxGridGoods->currentRow() >= 0 ? cxGridGoods->currentRow() : goods->recNo();
        const QString picked = goods->valueAt(row, QStringLiteral("g_sn")).toString();
        RzPanel_Goods->hide();
        // Copy mode copies the picked product's lines to the product in PassResult, stamped with
        // the current admin. Ingredients the product already has are skipped: with A present and a
        // picked kit of A and B, only B is inserted.
        if (m_pickerMode == QLatin1String("1")) {
            // The mode is reset before the insert, so the next pick adds a single ingredient.
            m_pickerMode = QStringLiteral("0");
            execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) select :product,pl_gsn,pl_sl,"
                                   "pl_note,:admin from jxc_plxx where g_sn=:picked and pl_gsn not in "
                                   "(select pl_gsn from jxc_plxx where g_sn=:product) order by id"),
                    {{QStringLiteral("product"), G.PassResult},
                     {QStringLiteral("admin"), G.CurrentAdmin},
                     {QStringLiteral("picked"), picked}});
            F_DataModule->query(QStringLiteral("Q_Plxx"))->open();
            return;
        }
        // Opens the ingredient form in add mode for the picked goods. PassScope puts both globals
        // back when this block ends.
        PassScope pass(QStringLiteral("add"), picked);
        openChild(form<TF_Spxxgl_Sele>());
    });
}

void GoodsDialogBase::btnGExitClick() {
    // Leaving the picker resets the mode, so a later search lists all goods.
    m_pickerMode = QStringLiteral("0");
    RzPanel_Goods->hide();
}

void GoodsDialogBase::btnModiClick() {
    guarded([&] {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Plxx"));
        if (!q->isOpen() || q->isEmpty()) return;
        // Moves the query to the grid's current row so pl_gsn is read from the line the user
        // chose.
        if (cxGridPl->currentRow() >= 0) q->setRecNo(cxGridPl->currentRow());
        const int row = q->recNo();
        PassScope pass(QStringLiteral("modi"), q->asString(QStringLiteral("pl_gsn")));
        openChild(form<TF_Spxxgl_Sele>());
        // The child may have reopened Q_Plxx, so the old row is selected again only if it still
        // exists.
        if (row >= 0 && row < q->recordCount()) cxGridPl->selectRow(row);
    });
}

void GoodsDialogBase::btnDeleClick() {
    if (!requireGoodsRight(callerName())) return;
    guarded([&] {
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Plxx"));
        if (!q->isOpen() || q->isEmpty()) return;
        // Syncs the query to the grid's current row, then deletes by id after confirmation and
        // reopens the query.
        if (cxGridPl->currentRow() >= 0) q->setRecNo(cxGridPl->currentRow());
        if (!msgConfirm(QStringLiteral("您确定要删除当前选中的配料吗！"))) return;
        execSql(QStringLiteral("delete from jxc_plxx where id=:id"), {{QStringLiteral("id"), q->value(QStringLiteral("id"))}});
        q->open();
    });
}

void GoodsDialogBase::btnImportClick() {
    guarded([&] {
        openChild(form<TF_Spxxgl_PlImport>());
        DataQuery* q = F_DataModule->query(QStringLiteral("Q_Plxx"));
        // Reopens the ingredient query only if it was already open, so the grid shows the imported
        // lines.
        if (q->isOpen()) q->open();
    });
}
