#pragma once
// The server variants of the data tests: CTest runs them a second time with JXC_TEST_ENGINE=server,
// against the server JXC_PG_URL names (scripts/pgcluster.sh starts one). Each test gets its own database.
#include "core/serverdb.h"

#include <gtest/gtest.h>

bool testOnServer();
// The test server with the database named (the URL's own when empty).
ServerTarget testServerTarget(const QString& database = QString());
// One statement on the test server as its superuser, outside any transaction, on the database named
// (the URL's own when empty): the first field of its first row, or "ERROR " and the server's message.
QString serverAdminValue(const QString& database, const QString& sql);
// The first field of a select on the account-set directory (data/codeinfo.dll) of the program folder
// `home`, through a connection of its own.
QString directoryValue(const QString& home, const QString& sql);
// Makes an empty database on the test server and gives its name; dropTestDatabase removes it.
QString createTestDatabase();
void dropTestDatabase(const QString& name);
// Connects the account set to a new database on the test server holding a new account set; the
// database goes when the test's fixture is torn down. Gives the database's name.
QString connectFreshServerSet();

// A test of something only the file engine has (a file, a SQLite statement): skipped, with the reason,
// in the server variant.
#define FILE_ENGINE_ONLY(why)                                              \
    do {                                                                   \
        if (testOnServer()) GTEST_SKIP() << "file engine only: " << (why); \
    } while (0)
