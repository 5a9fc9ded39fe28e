// The goods import ("导入" of the goods import window, its list already built) of 50,000 workbook rows
// against the bare insert of the same goods and their opening-stock rows (two prepared inserts per
// row, one committed transaction). Reading the workbook and building the list are reported beside it.
// One run measures both, so the ratio holds on a busy machine.
//
// JXC_BENCH_SCALE scales the account set the goods are imported into (see gen_accountset.h);
// JXC_BENCH_IMPORT_ROWS changes the number of rows (50,000 by default).
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/helpers.h"
#include "core/progress.h"
#include "core/prompts.h"
#include "core/sqlrun.h"
#include "core/xlsexport.h"
#include "gen_accountset.h"
#include "masterdata/spxxgl_import.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Reads JXC_BENCH_IMPORT_ROWS. Qt gives 0 when the variable is unset or not a number, so that
// case, like any zero or negative value, falls back to 50,000 rows.
int rowCount() {
    const int n = qEnvironmentVariableIntValue("JXC_BENCH_IMPORT_ROWS");
    return n > 0 ? n : 50000;
}

// The unit of row r is kUnits[r % 5], in both the workbook and the bare insert, so both write the
// same goods.
const char* const kUnits[] = {"个", "盒", "箱", "套", "件"};

// The goods code of row i is "IM" plus i padded to six digits: 42 gives IM000042, and 1234567
// keeps all its digits as IM1234567. The IM prefix is what removeImported and the row count below
// match with like 'IM%'.
QString code(int i) { return QStringLiteral("IM%1").arg(i, 6, 10, QLatin1Char('0')); }

// The workbook: code, name, unit, opening stock, average cost.
void writeSheet(const QString& path, int rows) {
    // Each cell is computed on demand from its zero-based row. Row 8 gives code IM000008, unit 盒,
    // opening stock 10 + 8 % 7 = 11 and average cost 2.5 + 8 % 11 = 10.5, the same figures
    // timeBareInsert writes for that row.
    XlsxSheetData d;
    d.name = QStringLiteral("商品");
    for (const char* c : {"商品编号", "商品名称", "单位", "期初库存", "成本均价"}) d.columns.append({QString::fromUtf8(c)});
    d.rowCount = rows;
    d.cell = [](int r, int c) -> QVariant {
        switch (c) {
        case 0: return code(r);
        case 1: return QStringLiteral("导入商品%1").arg(r);
        case 2: return QString::fromUtf8(kUnits[r % 5]);
        case 3: return 10 + r % 7;
        default: return 2.5 + r % 11;
        }
    };
    writeXlsxSheet(path, d);
}

void removeImported() {
    DbTransaction tx;
    // The opening-stock ledger rows go first, then the goods. Anything whose code starts with IM
    // is removed, including goods of that shape that were already in the set.
    execSql(QStringLiteral("delete from jxc_goodslist where gl_flag='qc' and g_sn like 'IM%'"));
    execSql(QStringLiteral("delete from jxc_goods where g_sn like 'IM%'"));
    tx.commit();
}

// Timed from before the transaction to after the commit, so the statement preparation and the disk
// flush both count.
double timeBareInsert(int rows) {
    SqlRun run;
    const auto t0 = Clock::now();
    {
        DbTransaction tx;
        // Bound as ?1 code, ?2 name, ?3 cost (used for four price columns), ?4 stock, ?5 unit and
        // ?6 stock value.
        SqlStmt goods = run.prepare(
            "insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
            "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,hj_name,g_tssp,"
            "g_jgpl,g_plpl,g_iszp,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) values (?1,?2,'',?3,0,0,0,'','',?4,?3,?3,0,0,0,?3,'100001',2,"
            "'1000',?5,'','',0,1,0,0,0,?6,'默认货架',0,0,0,0,0,0,0,0,0)");
        // Each ledger row takes max(id)+1, and coalesce gives 1 on an empty ledger. Its binds
        // differ in order from the goods insert: ?3 is the unit, ?4 the cost, ?5 the quantity and
        // ?6 the value.
        SqlStmt opening = run.prepare(
            "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,u_name,a_name,"
            "ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,gl_note,gl_kc,gl_pjjj,gl_kczje,"
            "gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph) values ((select coalesce(max(id),0)+1 from jxc_goodslist),'qc','','',?1,?2,'',?3,?4,?5,?6,0,'','admin','','','100001',"
            "'普通供货商','','',?5,'',0,'','期初数',?5,?4,?6,'','',0,0,'')");
        for (int r = 0; r < rows; ++r) {
            // k is the opening quantity and p the cost, so row 8 stores value k*p = 11 × 10.5 =
            // 115.5.
            const double k = 10 + r % 7, p = 2.5 + r % 11;
            const QString name = QStringLiteral("导入商品%1").arg(r), unit = QString::fromUtf8(kUnits[r % 5]);
            goods.bind(code(r), name, p, k, unit, k * p).exec();
            opening.bind(code(r), name, unit, p, k, k * p).exec();
        }
        tx.commit();
    }
    return seconds(t0, Clock::now());
}

// The workbook is written once, before the loop. In each iteration the bare rows are removed
// again, so the import meets the same set.
void BM_GoodsImport_vs_BareInsert(benchmark::State& state) {
    const int rows = rowCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("商品.xlsx"));
    writeSheet(path, rows);
    double bare = 0, read = 0, list = 0, import = 0;
    for (auto _ : state) {
        bare += timeBareInsert(rows);
        removeImported();

        // The window is driven step by step, as an operator would. The check below expects every
        // goods item to keep its IM code from the sheet.
        auto* w = new TF_Spxxgl_Import;
        w->FormActivate();
        w->btnStart->click();
        w->chooseClass(QStringLiteral("默认类别"));
        w->btnNextClass->click();
        w->cbAutoSn->setChecked(false);
        // Three stamps split the work: reading the workbook, building the list, and the import
        // itself. Only the import becomes the iteration time.
        const auto t0 = Clock::now();
        w->openWorkbook(path);
        const auto t1 = Clock::now();
        w->btnNextMap->click();
        const auto t2 = Clock::now();
        w->btnImport->click();
        const auto t3 = Clock::now();
        read += seconds(t0, t1);
        list += seconds(t1, t2);
        import += seconds(t2, t3);
        state.SetIterationTime(seconds(t2, t3));
        // Counting the IM goods confirms that all rows arrived before the timing is trusted.
        if (getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn like 'IM%'")).toInt() != rows)
            state.SkipWithError("the import did not write every row");
        delete w;
        // Cleared again so that later runs start without IM goods.
        removeImported();
    }
    const double n = double(state.iterations());
    state.counters["bare_s"] = bare / n;
    state.counters["read_s"] = read / n;
    state.counters["list_s"] = list / n;
    state.counters["import_s"] = import / n;
    state.counters["import/bare"] = import / bare;
}

// The closing message box would wait for a click.
class QuietMessages : public MessageSeam {
public:
    // Notices do nothing, confirmations answer yes and file dialogs return an empty string, so no
    // call waits for input.
    void info(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&, Default) override { return true; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDir(const QString&, const QString&) override { return {}; }
};

}  // namespace

// One iteration: each round writes 50,000 rows twice.
BENCHMARK(BM_GoodsImport_vs_BareInsert)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchSession session;
    // The seam lives on main's stack, so it is unset before main returns and no pointer to it
    // outlives it.
    QuietMessages quiet;
    setMessageSeam(&quiet);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setMessageSeam(nullptr);
    return 0;
}
