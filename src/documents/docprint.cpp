#include "documents/docprint.h"

#include "core/datamodule.h"
#include "core/report.h"

void openPrintLines(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    // Lines b with their goods d: the name as the ledger books it (a gift carries its marker), and
    // the price after discount where the kind has a rate.
    const QString name = k.exprName.isEmpty() ? QStringLiteral("d.g_name") : k.exprName;
    const QString sj = k.colRate.isEmpty() ? QString() : QStringLiteral(",b.%1*b.%2 as sj").arg(k.colPrice, k.colRate);
    openQuery(F_DataModule->query(QStringLiteral("Q_GoodsPrin")),
              QStringLiteral("select b.*,%2 as g_name,d.dw_name,d.gg_name,d.color_name,d.g_sptm%3 from %1 b,jxc_goods d "
                             "where b.g_sn=d.g_sn and b.g_sn<>'' and b.gl_djh=:n order by b.id")
                  .arg(k.lineTable, name, sj),
              {{QStringLiteral("n"), djh}});
}

Report documentReport(DocKindId kind, const QString& baseName, const QString& defaultLayout) {
    const DocKind& k = docKind(kind);
    Report r(baseName);
    r.setDefaultLayout(defaultLayout);
    if (!k.colPrice.isEmpty()) r.setFieldFormat(k.colPrice, GridFormat::Money);
    if (!k.colAmount.isEmpty()) r.setFieldFormat(k.colAmount, GridFormat::Money);
    if (!k.colQty.isEmpty()) r.setFieldFormat(k.colQty, GridFormat::Quantity);
    r.setDataSet(F_DataModule->query(QStringLiteral("Q_GoodsPrin")));
    return r;
}

void printSavedDocument(DocKindId kind, const QString& djh, const QString& baseName, const QString& defaultLayout,
                        bool direct, QWidget* parent) {
    openPrintLines(kind, djh);
    Report r = documentReport(kind, baseName, defaultLayout);
    r.clearVariables();
    const QVariantMap v = savedDocumentVariables(kind, djh);
    for (auto it = v.begin(); it != v.end(); ++it) r.setVariable(it.key(), it.value().toString());
    if (direct) r.print(parent);
    else r.preview(parent);
    F_DataModule->query(QStringLiteral("Q_GoodsPrin"))->close();
}
