#include "core/qtwords.h"

#include <QApplication>
#include <QHash>
#include <QTranslator>

#include <clocale>
#include <string>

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
    // The system locale's date names come from LC_TIME. A choice made by the user (LC_ALL, LC_TIME)
    // stays, and the Chinese one is taken only where the machine has it: the application sets every
    // category from the environment at start, and one it lacks would leave them all at "C".
    if (!qEnvironmentVariableIsEmpty("LC_ALL") || !qEnvironmentVariableIsEmpty("LC_TIME")) return;
    const char* current = std::setlocale(LC_TIME, nullptr);
    const std::string keep = current ? current : "C";
    if (std::setlocale(LC_TIME, "zh_CN.UTF-8")) qputenv("LC_TIME", "zh_CN.UTF-8");
    std::setlocale(LC_TIME, keep.c_str());
}

void installMissingQtWords(QApplication& app) {
    static MissingWords* words = nullptr;
    if (words) return;
    words = new MissingWords(&app);
    app.installTranslator(words);
}
