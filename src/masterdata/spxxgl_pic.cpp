/*
 * Shows, replaces or deletes the picture file of one goods item, whose code comes from
 * G.PassCaller in FormActivate. The image is held in m_image and drawn by showImage, scaled to the
 * frame while "平铺" is checked. Choosing a file only loads it into memory. Only btnSaveClick writes
 * it to goodsPicturePath, copying JPEG bytes as they are and re-encoding other formats as JPEG.
 * lblClearClick deletes the file at once. Saving and clearing both need the goods right of
 * G.GoodsAddCaller.
 */
#include "masterdata/spxxgl_pic.h"

#include "core/appglobals.h"
#include "core/dberror.h"
#include "core/forms.h"
#include "core/prompts.h"
#include "masterdata/goodsops.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Spxxgl_Pic"));
    setWindowTitle(QStringLiteral("采集照片"));
    auto* lay = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label has a fixed size, so a scaled picture always fits its contents rect.
    Image1->setFixedSize(420, 320);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setStyleSheet(QStringLiteral("background: white; color: #909090;"));
    lay->addWidget(Image1, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    chkPp = new QCheckBox(QStringLiteral("平铺"), this);
    chkPp->setObjectName(QStringLiteral("chkPp"));
    // The "#" target only makes the text a link; linkActivated triggers the clear.
    lblClear = new QLabel(QStringLiteral("<a href=\"#\">清除照片</a>"), this);
    lblClear->setObjectName(QStringLiteral("lblClear"));
    row->addWidget(chkPp);
    row->addWidget(lblClear);
    row->addStretch();
    btnSelect = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("选择"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton* b : {btnSelect, btnSave, btnExit}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    lay->addLayout(row);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnSelect, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSelectClick);
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnExitClick);
    connect(chkPp, &QCheckBox::clicked, this, &TF_Spxxgl_Pic::chkPpClick);
    connect(lblClear, &QLabel::linkActivated, this, [this] { lblClearClick(); });
}

void TF_Spxxgl_Pic::FormActivate() {
    m_code = G.PassCaller;
    // Any earlier choice is dropped, so saving without choosing a file writes nothing.
    m_chosen.clear();
    m_extension.clear();
    m_image = QImage();
    chkPp->setChecked(true);
    const QString path = goodsPicturePath(m_code);
    // With no usable path or no file, m_image stays null and the placeholder text is shown.
    if (!path.isEmpty() && QFileInfo::exists(path)) m_image.load(path);
    showImage();
}

void TF_Spxxgl_Pic::showImage() {
    if (m_image.isNull()) {
        Image1->clear();
        Image1->setText(QStringLiteral("暂无照片"));
        return;
    }
    QPixmap pm = QPixmap::fromImage(m_image);
    // Scaling keeps the aspect ratio, e.g. an 840×480 picture in contents of about 420×320 becomes
    // about 420×240. Unchecked, the picture keeps its own size inside the fixed label.
    if (chkPp->isChecked())
        pm = pm.scaled(Image1->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(pm);
}

void TF_Spxxgl_Pic::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Redrawing on resize keeps the scaled picture matched to the current contents rect.
    showImage();
}

void TF_Spxxgl_Pic::chkPpClick() { showImage(); }

void TF_Spxxgl_Pic::btnSelectClick() {
    const QString file = chooseOpenFile(QStringLiteral("选择照片"), QString(),
                                        QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.gif)"));
    if (file.isEmpty()) return;
    QImageReader reader(file);
    // The orientation stored in the file is applied, so the preview shows the picture turned the
    // way it is meant to be viewed.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        msgInfo(QStringLiteral("无法读取该图片文件！"));
        return;
    }
    m_image = img;
    m_chosen = file;
    // The extension decides at save time whether the bytes are copied or re-encoded.
    m_extension = QFileInfo(file).suffix().toLower();
    showImage();
}

bool TF_Spxxgl_Pic::btnSaveClick() {
    if (!requireGoodsRight(G.GoodsAddCaller)) return false;
    bool saved = false;
    const bool ok = guarded([&] {
        // With no file chosen the lambda returns early; saved stays false, but the dialog is still
        // accepted.
        if (m_chosen.isEmpty()) return;
        const QString target = goodsPicturePath(m_code);
        // An empty target means the code cannot name a file. The message is goodsCodeProblem's
        // own, or a request for a code when it reports nothing.
        if (target.isEmpty()) {
            msgInfo(goodsCodeProblem(m_code).isEmpty() ? QStringLiteral("请输入商品编号！") : goodsCodeProblem(m_code));
            return;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile replaces the target only on commit, so a failed write or conversion leaves the
        // old picture in place.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) throw DbError(QStringLiteral("无法写入照片文件：") + out.errorString());
        if (m_extension == QLatin1String("jpg") || m_extension == QLatin1String("jpeg")) {
            // A JPEG is kept as it is.
            QFile in(m_chosen);
            if (!in.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取照片文件：") + in.errorString());
            out.write(in.readAll());
        } else if (!m_image.save(&out, "JPG", 90)) {
            out.cancelWriting();
            throw DbError(QStringLiteral("无法转换为JPEG照片：") + QDir::toNativeSeparators(m_chosen));
        }
        if (!out.commit()) throw DbError(QStringLiteral("无法写入照片文件：") + out.errorString());
        saved = true;
    });
    if (ok) accept();  // also when nothing was chosen
    return saved;
}

void TF_Spxxgl_Pic::lblClearClick() {
    if (!requireGoodsRight(G.GoodsAddCaller)) return;
    guarded([&] {
        // The in-memory picture and choice are cleared first, so the placeholder shows even if
        // deleting the file then fails and throws.
        m_image = QImage();
        m_chosen.clear();
        m_extension.clear();
        showImage();
        const QString path = goodsPicturePath(m_code);
        if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
            throw DbError(QStringLiteral("无法删除照片文件：") + QDir::toNativeSeparators(path));
    });
}

void TF_Spxxgl_Pic::btnExitClick() { reject(); }
