#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// The template editor: report/<base>.html as text beside a live preview on sample data. The base name
// comes in AppGlobals::PassDocKind. A missing file is first written from the built-in layout.
class TF_Bbsj_Edit : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bbsj_Edit(QWidget* parent = nullptr);
    QLabel* lblFile;
    QPlainTextEdit* memoHtml;
    QTextBrowser* pnlPreview;
    QPushButton* btnSave;
    QPushButton* btnDefault;
    QPushButton* btnExit;
    QString baseName() const { return m_base; }
    QString filePath() const;

public Q_SLOTS:
    void FormActivate();
    void refreshPreview();
    bool btnSaveClick();
    void btnDefaultClick();

private:
    bool writeTemplate();
    QString m_base;
};

// The layout filled with sample values: every placeholder of the row band gets three sample rows,
// every other name a sample text.
QString sampleReportHtml(const QString& layout);
