// The retry of an operation the server failed for a clash with another workstation: run again from its
// outermost transaction, a bounded number of times, and only then the refusal the operator sees.
#include "core/worklocks.h"
#include "support/fixtures.h"

namespace {

class RunRetrying : public AppFixture {};

DbError clash(const char* state) { return DbError(QStringLiteral("server text"), QString(), QString::fromLatin1(state)); }

TEST_F(RunRetrying, RunsAgainAfterADeadlockAndGivesTheCleanRunsResult) {
    const qint64 retriesBefore = workStats().retries;
    int runs = 0;
    const int result = runRetrying([&] {
        DbTransaction tx;
        execSql(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values (:s,'箱')"), {{QStringLiteral("s"), QString::number(runs)}});
        if (++runs < 3) throw clash(runs == 1 ? "40P01" : "40001");
        tx.commit();
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(workStats().retries - retriesBefore, 2);
    // The failed runs left nothing: only the third one's row is there.
    EXPECT_EQ(joined(QStringLiteral("select dw_sn from jxc_dw where dw_name='箱'")), QStringLiteral("2"));
}

TEST_F(RunRetrying, GivesUpWithTheBusyMessageAndWritesNothing) {
    int runs = 0;
    try {
        runRetrying([&] {
            DbTransaction tx;
            execSql(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values ('9','箱')"));
            ++runs;
            throw clash("40P01");
        });
        FAIL() << "no refusal";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("其他工作站正在处理相同的商品或往来单位，请稍后再试！"));
    }
    EXPECT_EQ(runs, kMaxAttempts);
    EXPECT_EQ(count(QStringLiteral("jxc_dw"), QStringLiteral("dw_name='箱'")), 0);
}

TEST_F(RunRetrying, LeavesOtherErrorsAndOperationsInsideATransactionToTheCaller) {
    int runs = 0;
    EXPECT_THROW(runRetrying([&] {
                     ++runs;
                     throw DbError(QStringLiteral("其他错误"));
                 }),
                 DbError);
    EXPECT_EQ(runs, 1);
    // Inside an open transaction only the outermost operation may run again.
    DbTransaction tx;
    runs = 0;
    try {
        runRetrying([&] {
            ++runs;
            throw clash("40P01");
        });
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("40P01"));
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
