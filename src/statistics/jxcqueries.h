#pragma once
// The purchase-sales-stock summary and detail as single statements over the stock ledger. Each goods
// item's balances are read from its last ledger row before the period and up to its end, in the
// ledger's (g_sn, gl_kdrq, id) order; nothing is written, so two operators never share working rows.
#include <QString>
#include <QVariantMap>

struct JxcFilter {
    QString d1;          // "yyyy-MM-dd"
    QString d2;          // "yyyy-MM-dd 23:59:59"
    QString keyPattern;  // LIKE pattern with escape '\' on code, initials, name and model ("%" for all)
    QString classSn;     // one goods class exactly ("" every class)
    bool periodOnly = true;  // 统计本期: only goods that moved in the period
    // The summary's openings from the month-end balances of this month ("yyyy-MM", the month before d1's
    // month, made by prepareOpeningMonth); "" from the ledger.
    QString openingMonth;
    // The closings from the goods rows: true only when no ledger row lies after d2 (ledgerEndsBy).
    bool closingFromGoods = false;
};

// 上期结存 gl_kc/gl_kczje, 本期入库 rksl/rkzje, 本期出库 cksl/ckzje, 期末存量 glkc/glkczje per goods, with
// g_sn, g_name, dw_name, gg_name, color_name, gc_name; ordered by goods code.
QString jxcSummarySql(const JxcFilter& f, QVariantMap& params);
// One line per movement in the period: rkdj/rksl/rkje and ckdj/cksl/ckje (returns negated, a stock-take
// difference with its sign inbound), the balance after it (gl_kc, gl_pjjj, gl_kczje) and the document's
// data; without periodOnly also each other goods item's balance line (or an empty line when it has none).
QString jxcDetailSql(const JxcFilter& f, QVariantMap& params);
