// The generated benchmark account set must be books the program itself could have written: the
// books checker finds nothing in it, and its figures add up where the checker does not look.
#include "books/bookscheck.h"
#include "core/appglobals.h"
#include "core/datamodule.h"
#include "gen_accountset.h"
#include "schema/upgrade.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BenchSupport, GeneratedSetPassesTheBooksChecker) {
    int argc = 1;
    char name[] = "test_benchsupport";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const BenchSetInfo info = ensureBenchAccountSet(BenchSetShape().scaled(0.002));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    copyBenchAccountSet(info, home.path());
    G.programDir = home.path();
    TF_DataModule dm(home.path());
    connectDb(QStringLiteral("jxc.mdb"));
    G.CurrentAdmin = QStringLiteral("admin");
    G.CurrentRoleSn = QStringLiteral("100001");
    loadSystemParams();
    upgradeDb();

    // Documents with money paid at once are part of the set, so the paid column is really checked.
    EXPECT_GT(getSqlValue(QStringLiteral("select count(*) from jxc_jhd where j_sfje>0")).toInt(), 0);
    EXPECT_GT(getSqlValue(QStringLiteral("select count(*) from jxc_lsxsd where ls_sfje>0")).toInt(), 0);
    QStringList texts;
    for (const BooksFault& f : checkBooks()) texts << f.text();
    EXPECT_TRUE(texts.isEmpty()) << texts.mid(0, 10).join(QLatin1Char('\n')).toStdString() << "\n(" << texts.size()
                                 << " faults)";
    TF_DataModule::closeConnection(QStringLiteral("ADOConn"));
}
