#pragma once
// Several workstations on one account set. On a server set: who is logged in where (the table
// jxc_session), the work that needs the books to itself, and one import at a time, on the server's
// own advisory locks. A file set is used by one program folder only, so there each of these answers
// at once: nobody else can be there.
#include "core/dberror.h"

#include <QString>
#include <QStringList>

class QDateTime;

// A session not seen for this long belongs to a workstation that is gone (killed, cut off).
inline constexpr int kSessionExpirySeconds = 120;
// How often a running program says it is still there.
inline constexpr int kSessionRefreshMs = 30000;

// This workstation's name (the machine's); tests name their own.
QString workstationName();
void setWorkstationName(const QString& name);

// Records the operator's session on the set for this workstation (replacing the one it had, an
// operator change). Returns the refusal ("" when recorded): the operator is logged in on another
// workstation whose session is live, or the set is in the middle of a year-end or a clearing.
QString beginSession(const QString& admin, const QString& programFolder,
                     const QString& connectionName = QStringLiteral("ADOConn"));
// Says this workstation is still there (the main window's timer); skipped inside a transaction, so
// it never becomes part of the operator's work.
void touchSession(const QString& connectionName = QStringLiteral("ADOConn"));
// Removes this workstation's session (a clean exit).
void endSession(const QString& connectionName = QStringLiteral("ADOConn"));
// The workstations with a live session on the set, this one included (1 on a file set; 0, not asked,
// while a transaction is open on the connection).
int liveWorkstationCount(const QString& connectionName = QStringLiteral("ADOConn"));
// The other workstations with a live session, as "name（operator）".
QStringList otherLiveWorkstations(const QString& connectionName = QStringLiteral("ADOConn"));

// The refusal of work that needs the books to itself: said as it stands, never after "…失败：".
class BooksInUse : public DbError {
public:
    using DbError::DbError;
};

// Year-end, clearing, restore into the set, compacting and the schema upgrade hold this while they run:
// refused (DbError) while another workstation has a live session; logins wait outside meanwhile. A
// second one on the same connection nests.
class BooksToItself {
public:
    explicit BooksToItself(const QString& connectionName = QStringLiteral("ADOConn"));
    ~BooksToItself();
    BooksToItself(const BooksToItself&) = delete;
    BooksToItself& operator=(const BooksToItself&) = delete;

private:
    QString m_connection;
    void* m_handle = nullptr;  // the server connection it was taken on (nullptr: nothing taken)
};

// The import working tables (jxc_importchk, jxc_importdata) are the set's, not an operator's: one import
// at a time. Refused (DbError) while another workstation's import holds them; nests on one connection.
class ImportInUse {
public:
    explicit ImportInUse(const QString& connectionName = QStringLiteral("ADOConn"));
    ~ImportInUse();
    ImportInUse(const ImportInUse&) = delete;
    ImportInUse& operator=(const ImportInUse&) = delete;

private:
    QString m_connection;
    void* m_handle = nullptr;
};

// A mark that changes whenever the shared settings (jxc_company, jxc_xtcs, jxc_backup) are written by
// anyone; "" on a file set, where only this program writes them.
QString sharedSettingsMark(const QString& connectionName = QStringLiteral("ADOConn"));

// The settings as this program loaded them carry the mark read before loading (loadSystemParams notes
// it; "" forgets it). refreshSharedSettings loads them again when another workstation wrote them
// since: at the start of each operation (guarded), never inside one. Answers true when it reloaded.
void noteSettingsLoaded(const QString& mark);
bool refreshSharedSettings();
