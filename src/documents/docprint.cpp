/*
 * Loads a document's lines into the shared query Q_GoodsPrin and prints them through a Report.
 * openPrintLines fills the query, and documentReport binds it with the kind's number formats.
 * printSavedDocument runs both, adds the saved document's variables, shows or prints the report,
 * and then closes the query.
 */
#include "documents/docprint.h"

#include "core/datamodule.h"
#include "core/report.h"

void openPrintLines(DocKindId kind, const QString& djh) {
    const DocKind& k = docKind(kind);
    // Sale lines whose ls_dzl is zero or negative are left out. The t_zp mark is appended to the
    // name, and coalesce keeps a null mark from nulling the whole name. sj is price times rate,
    // for example 10.00 × 0.9 = 9.00.
    if (k.goodsRule == GoodsRule::Sale) {
        // A sale prints each name with its gift mark and the discounted price `sj`.
        openQuery(F_DataModule->query(QStringLiteral("Q_GoodsPrin")),
                  QStringLiteral("select a.*,(b.g_name||coalesce(a.t_zp,'')) as g_name,b.dw_name,b.gg_name,b.color_name,"
                                 "a.ls_dj*a.ls_dzl as sj,b.g_sptm from %1 a,jxc_goods b where a.ls_dzl>0 and "
                                 "a.g_sn=b.g_sn and a.gl_djh=:n order by a.id")
                      .arg(k.lineTable),
                  {{QStringLiteral("n"), djh}});
        return;
    }
    // Other kinds drop lines with an empty goods code. Both queries keep entry order through a.id
    // and bind the document number as :n.
    openQuery(F_DataModule->query(QStringLiteral("Q_GoodsPrin")),
              QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sptm from %1 a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.g_sn<>'' and a.gl_djh=:n order by a.id")
                  .arg(k.lineTable),
              {{QStringLiteral("n"), djh}});
}

Report documentReport(DocKindId kind, const QString& baseName, const QString& defaultLayout) {
    const DocKind& k = docKind(kind);
    Report r(baseName);
    r.setDefaultLayout(defaultLayout);
    // A format is set only for the columns the kind names; empty column names are skipped.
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
    // Old variables are cleared before the saved document's variables go in, each value in its
    // string form.
    r.clearVariables();
    const QVariantMap v = savedDocumentVariables(kind, djh);
    for (auto it = v.begin(); it != v.end(); ++it) r.setVariable(it.key(), it.value().toString());
    if (direct) r.print(parent);
    else r.preview(parent);
    F_DataModule->query(QStringLiteral("Q_GoodsPrin"))->close();
}
