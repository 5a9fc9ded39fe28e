#include "core/datamodule.h"
#include "core/workbook.h"

// The workbook of an import is read whole into an in-memory database, one table "<sheet>$" per sheet,
// so that the import statements ("select * from [商品$]") run as written.
void connectXls(const QString& workbookPath) {
    closeXls();
    std::exception_ptr failure;
    {
        QSqlDatabase db = TF_DataModule::openSqlite(QStringLiteral("XLSConn"), QStringLiteral(":memory:"));
        try {
            loadWorkbookInto(workbookPath, db);
        } catch (...) {
            failure = std::current_exception();
        }
    }  // the handle is released before the connection is removed
    if (failure) {
        closeXls();
        std::rethrow_exception(failure);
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
