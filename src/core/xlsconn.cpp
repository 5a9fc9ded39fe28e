#include "core/datamodule.h"
#include "core/workbook.h"

// The workbook of an import is read whole into an in-memory database, one table "<sheet>$" per sheet,
// so that the import statements ("select * from [商品$]") run as written.
void connectXls(const QString& workbookPath) {
    closeXls();
    QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("XLSConn"), QStringLiteral(":memory:"));
    try {
        loadWorkbookInto(workbookPath, db);
    } catch (...) {
        closeXls();
        throw;
    }
}

void closeXls() {
    if (F_DataModule) {
        for (const QString& n : F_DataModule->queryNames()) {
            DataQuery* q = F_DataModule->query(n);
            if (q->connectionName() == QLatin1String("XLSConn")) q->close();
        }
    }
    TF_DataModule::closeConnection(QStringLiteral("XLSConn"));
}
