#pragma once
#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QPushButton;

// The picture of a goods item ("采集照片"): picture/<code>.jpg of the program folder. Reads the code
// from PassCaller.
class TF_Spxxgl_Pic : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget* parent = nullptr);

    QLabel* Image1;
    QCheckBox* chkPp;
    QLabel* lblClear;
    QPushButton* btnSelect;
    QPushButton* btnSave;
    QPushButton* btnExit;

    QString goodsCode() const { return m_code; }
    bool hasPicture() const { return !m_image.isNull(); }

public Q_SLOTS:
    void FormActivate();
    void btnSelectClick();
    bool btnSaveClick();
    void lblClearClick();
    void btnExitClick();
    void chkPpClick();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showImage();
    QString m_code;
    QString m_chosen;     // the file chosen with "选择"
    QString m_extension;  // its lower-case extension
    QImage m_image;
};
