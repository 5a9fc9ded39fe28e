#pragma once
#include "core/uikit.h"

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

// "便签记录": a rich-text notes pad kept in note.rtf of the program folder (Qt rich text, the old name).
class TF_Bqjl : public KeyedDialog {
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget* parent = nullptr);
    QTextEdit* bqNote;
    QToolButton* btnBold;
    QToolButton* btnItalic;
    QToolButton* btnUnderline;
    QFontComboBox* comFont;
    QSpinBox* tSize;
    QComboBox* comColor;
    QToolButton* btnTime;
    QLineEdit* tword;
    QPushButton* btnFind;

    static QString notePath();

public Q_SLOTS:
    void FormActivate();
    void btnFindClick();
    void btnTimeClick();
    // Saves the notes; a failure is shown. True when saved.
    bool saveNote();

protected:
    void done(int r) override;  // closing saves

private:
    void mergeFormat(const QTextCharFormat& f);
    void syncToolbar();
};
