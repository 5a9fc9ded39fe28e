#pragma once
// A large account set for benchmarks: goods, partners, years of audited purchases and sales with their
// headers and lines, the stock ledger with consistent running balances and the partners' ledgers.
// Generated once per shape and cached under the build folder; benchmarks work on a copy.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TF_DataModule;

struct BenchSetShape {
    int goods = 20000;
    int ledgerRows = 1000000;  // stock-ledger rows besides the opening rows
    int years = 5;             // the documents run from 2021-01-01 over this many years
    int suppliers = 300;
    int customers = 2000;
    int hotGoods = 100;  // a few goods take a large share of the lines: long goods ledgers
    double hotGoodsShare = 0.2;
    int hotCustomers = 10;  // and a few customers a large share of the sales: long partner ledgers
    double hotCustomerShare = 0.3;
    unsigned seed = 20260315;

    // The shape scaled down (tests of the benchmark itself); 1.0 keeps it.
    BenchSetShape scaled(double factor) const;
    QString key() const;  // names the cached file
};

// What a benchmark needs to know about the generated set.
struct BenchSetInfo {
    QString path;      // the cached file
    QString lastDate;  // the date of the last document (yyyy-MM-dd)
    QStringList hotGoods, normalGoods;
    QStringList hotCustomers, normalCustomers;
    QStringList suppliers;
};

// The cached account set of this shape, generated first when missing (prints progress to stderr).
BenchSetInfo ensureBenchAccountSet(const BenchSetShape& shape);

// Copies the cached file to dir/data/jxc.mdb (a working copy the benchmark may change).
void copyBenchAccountSet(const BenchSetInfo& info, const QString& programDir);

// What a benchmark program runs on: a working copy of the cached set (JXC_BENCH_SCALE scales it, 1 by
// default) in a temporary program folder, connected and logged in as the built-in operator, settings
// loaded and the upgrade run as a login does. JXC_BENCH_PRAGMAS runs extra connection pragmas
// ("cache_size=-65536;mmap_size=268435456") to see what they buy.
class BenchSession {
public:
    BenchSession();
    ~BenchSession();
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;
    const BenchSetInfo& set() const { return m_set; }

    // The same set on a PostgreSQL server (JXC_PG_URL names one; scripts/pgcluster.sh starts one): the
    // working copy is migrated once per server into a template database (checked on both sides), and on
    // first use each run gets a copy of it, dropped at the end. False when no server is named or it
    // cannot be used.
    bool hasServer();
    // Makes the file set (false) or the server set (true) the account set in use, settings loaded.
    void useServer(bool server);

private:
    BenchSetInfo m_set;
    QString m_serverKey;  // the server set's key once made
    QString m_serverDb;
    bool m_serverTried = false;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TF_DataModule> m_dm;
};
