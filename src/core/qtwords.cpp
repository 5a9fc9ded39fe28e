#include "core/qtwords.h"

#include <QApplication>
#include <QHash>
#include <QTranslator>

namespace {

class MissingWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const QHash<QByteArray, QString> words{
            {"QAbstractFileIconProvider|Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("驱动器")},
            {"QAbstractFileIconProvider|File", QStringLiteral("文件")},
            {"QAbstractFileIconProvider|%1 File", QStringLiteral("%1 文件")},
            {"QFileSystemModel|Folder", QStringLiteral("文件夹")},
        };
        return words.value(QByteArray(context) + '|' + source);
    }
};

}  // namespace

void useChineseDates() {
    // The system locale's date names come from LC_TIME; Qt carries its own Chinese data, so the machine
    // needs no Chinese locale installed. A choice made by the user (LC_ALL, LC_TIME) stays.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_TIME"))
        qputenv("LC_TIME", "zh_CN.UTF-8");
}

void installMissingQtWords(QApplication& app) {
    static MissingWords* words = nullptr;
    if (words) return;
    words = new MissingWords(&app);
    app.installTranslator(words);
}
