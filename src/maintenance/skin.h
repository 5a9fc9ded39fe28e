#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

// "更换皮肤": the skins of skinfiles/; a pick shows at once, "确定更换" keeps it for the operator.
class TF_Skin : public QDialog {
    Q_OBJECT
public:
    explicit TF_Skin(QWidget* parent = nullptr);
    QListWidget* comSkin;
    QPushButton* btnOK;

public Q_SLOTS:
    void FormActivate();
    void comSkinChange();
    void btnOKClick();

protected:
    void reject() override;  // leaving without "确定更换" puts the operator's skin back

private:
    QString m_stored;
};
