// A file of either kind loaded into an in-memory database, as connectXls does.
#include "core/dberror.h"
#include "core/workbook.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The application object is static, so it is made once per process and outlives every input;
    // Qt's SQL drivers need one to load.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One scratch path per process, named by its id, so parallel fuzzing processes do not share a
    // file; each input overwrites the last.
    static const std::string path = "/tmp/jxc_fuzz_wb_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        // The connection lives in this inner scope so that its handle is gone before
        // removeDatabase runs, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            try {
                loadWorkbookInto(QString::fromStdString(path), db);
                (void)workbookSheetNames(QString::fromStdString(path));
            } catch (const DbError&) {
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz"));
    return 0;
}
