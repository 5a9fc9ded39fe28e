/*
 * Loads a select's whole result into memory as rows of variants, with a lower-case name index to
 * the columns. The rows come from one of three paths: a server connection through serverExec, a
 * SQLite file through its native handle and selectNative, or any other Qt driver through a
 * forward-only QSqlQuery. openProgressive instead hands a SelectSource to a BackgroundSelect,
 * keeps the first kFirstRows rows, and adds the rest through takeLoaded when the reader posts
 * back; every method that needs rows past those in calls wholeResult first. Edits collect in a
 * buffer with dirty flags, and post writes them by id to the one table parsed from the SQL.
 * DataQueryModel shows a query in views and keeps its row count in step with the reset,
 * rowChanged, rowsAppended and loaded signals.
 */
#include "core/dataquery.h"

#include "core/dberror.h"
#include "core/forms.h"
#include "core/nativeselect.h"
#include "core/serverdb.h"
#include "core/serverselect.h"

#include <sqlite3.h>

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <climits>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// "sn" and ":sn" give the same key, so setParam("sn", 1) followed by setParam(":sn", 2) leaves a
// single binding, with value 2.
QString paramKey(const QString& name) { return name.startsWith(':') ? name : ':' + name; }

QSqlDatabase connectionFor(const QString& name) {
    // The false argument asks Qt not to open the connection, so a closed connection raises DbError
    // here instead of being reopened behind the caller's back.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(name));
    return db;
}

// Jet gave NULL money/quantity/text fields as empty text; callers read values through these.
QString variantText(const QVariant& v) {
    if (v.isNull()) return QString();
    // Fifteen significant digits with 'g' turn 0.1+0.2 into "0.3" and 12.0 into "12", so locate
    // can match a double against the text a user typed.
    if (v.typeId() == QMetaType::Double) {
        double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// The native handle behind a Qt connection when it is a SQLite file, else null.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    // Only the SQLite driver reports its handle's type as "sqlite3*". Other drivers give a null
    // here, and the caller falls back to QSqlQuery.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// The queries still reading in the background (the GUI thread's only).
QSet<DataQuery*>& loadingQueries() {
    // Holds raw pointers. openProgressive adds a query, and stopLoading, which the destructor also
    // calls, removes it, so no destroyed query stays in the set.
    static QSet<DataQuery*> s;
    return s;
}

}  // namespace

DataQuery::DataQuery(const QString& connectionName, QObject* parent)
    : QObject(parent), m_connection(connectionName) {}

DataQuery::~DataQuery() { stopLoading(); }

void DataQuery::setSql(const QString& sql) {
    // Clearing the parameters means callers must bind them after setSql, never before.
    close();
    m_sql = sql;
    m_params.clear();
}

void DataQuery::setParam(const QString& name, const QVariant& value) { m_params.insert(paramKey(name), value); }

void DataQuery::setParams(const QVariantMap& params) {
    for (auto it = params.begin(); it != params.end(); ++it) setParam(it.key(), it.value());
}

void DataQuery::bindAll(QSqlQuery& q) const {
    for (auto it = m_params.begin(); it != m_params.end(); ++it) q.bindValue(it.key(), it.value());
}

void DataQuery::open() {
    close();
    if (isServerConnection(m_connection)) {
        const ServerResult r = serverExec(m_connection, m_sql, m_params);
        const int n = r.columns();
        for (int i = 0; i < n; ++i) {
            m_fields << r.fieldName(i);
            const QString key = m_fields.last().toLower();
            // When two columns share a name, the first one keeps the index.
            if (!m_index.contains(key)) m_index.insert(key, i);
        }
        m_rows.reserve(r.rows());
        for (int row = 0; row < r.rows(); ++row) {
            QVector<QVariant> values(n);
            for (int i = 0; i < n; ++i) values[i] = r.value(row, i);
            m_rows.push_back(std::move(values));
        }
        m_open = true;
        first();
        Q_EMIT reset();
        return;
    }
    const QSqlDatabase db = connectionFor(m_connection);
    if (sqlite3* h = sqliteHandle(db)) {
        // selectNative fills m_fields and m_rows directly, so a failure clears them to leave the
        // query looking closed before the error is passed on.
        try {
            selectNative(h, m_sql, m_params, m_fields, m_rows);
        } catch (...) {
            m_fields.clear();
            m_rows.clear();
            throw;
        }
        for (int i = 0; i < m_fields.size(); ++i) {
            const QString key = m_fields[i].toLower();
            if (!m_index.contains(key)) m_index.insert(key, i);  // the first of duplicate names wins
        }
        m_open = true;
        first();
        Q_EMIT reset();
        return;
    }
    QSqlQuery q(db);
    // Forward-only reading is enough here because each row is copied once into m_rows.
    q.setForwardOnly(true);
    if (!q.prepare(m_sql)) throw DbError(q.lastError().text(), m_sql);
    bindAll(q);
    if (!q.exec()) throw DbError(q.lastError().text(), m_sql);
    QSqlRecord rec = q.record();
    m_fields.clear();
    m_index.clear();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        QString key = rec.fieldName(i).toLower();
        if (!m_index.contains(key)) m_index.insert(key, i);  // the first of duplicate names wins
    }
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) row[i] = q.value(i);
        m_rows.push_back(std::move(row));
    }
    m_open = true;
    // first() puts the cursor on row 0, or on -1 for an empty result, before reset tells the
    // models to recount.
    first();
    Q_EMIT reset();
}

void DataQuery::openProgressive() {
    // The reader of each engine; none where the rows must be read here (see the sources).
    std::unique_ptr<SelectSource> source;
    if (isServerConnection(m_connection)) {
        source = serverSelectSource(m_connection, m_sql, m_params);
    } else if (sqlite3* h = sqliteHandle(connectionFor(m_connection))) {
        source = sqliteSelectSource(h, m_sql, m_params);
    }
    // With no background reader for this engine, the whole result is read at once instead.
    if (!source) return open();
    // The old result is closed only after a reader for the new one exists.
    close();
    // The reader tells this query from its thread; a query gone by then is never told.
    auto loader = BackgroundSelect::start(std::move(source), [self = QPointer<DataQuery>(this)] {
        // The callback runs on the reader's thread. It posts a queued call to the query's thread
        // and checks the QPointer again there, so takeLoaded always runs where the query lives.
        QMetaObject::invokeMethod(self.data(), [self] { if (self) self->takeLoaded(false); }, Qt::QueuedConnection);
    });
    if (!loader) return open();
    // Waits until 500 rows are in or the reader has finished.
    loader->waitFor(kFirstRows);
    // close() has already run, so when this throws the query stays closed.
    SqlRows rows = loader->take();  // throws the reader's error, as open() would
    m_fields = loader->fields();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields[i].toLower();
        if (!m_index.contains(key)) m_index.insert(key, i);
    }
    m_rows = std::move(rows);
    // The loader is kept and registered only while rows remain. A result of 500 rows or fewer
    // drops it at the end of this function, and isLoading stays false.
    if (!loader->finished()) {
        m_loader = std::move(loader);
        loadingQueries().insert(this);
    }
    m_open = true;
    first();
    Q_EMIT reset();
}

// The queued callback calls this with false, and fetchAll calls it with true so that a failure
// reaches its caller.
void DataQuery::takeLoaded(bool throwErrors) {
    if (!m_loader) return;
    SqlRows more;
    try {
        // Takes the rows that came in since the last take.
        more = m_loader->take();
    } catch (const DbError& e) {
        // The list would be short without saying so: it is closed, and the operator told.
        const DbError error = e;
        close();
        if (throwErrors) throw error;
        guarded([&] { throw error; });
        return;
    }
    const bool done = m_loader->finished();
    // Loading stops before the signals go out, so their handlers already see isLoading() false
    // once the last rows are in.
    if (done) stopLoading();
    if (!more.isEmpty()) {
        const int first = int(m_rows.size());
        m_rows.reserve(m_rows.size() + more.size());
        for (auto& r : more) m_rows.push_back(std::move(r));
        // With 500 rows held and 300 more taken, this emits rowsAppended(500, 799).
        Q_EMIT rowsAppended(first, int(m_rows.size()) - 1);
    }
    if (done) Q_EMIT loaded();
}

void DataQuery::fetchAll() {
    // The loop ends because takeLoaded drops m_loader, either when the reader has finished or,
    // through close(), when it fails.
    while (m_loader) {
        m_loader->waitFor(INT_MAX);
        takeLoaded(true);
    }
}

void DataQuery::wholeResult() const {
    // The cast lets const readers such as recordCount and valueAt wait for the rest of the rows.
    if (m_loader) const_cast<DataQuery*>(this)->fetchAll();
}

void DataQuery::stopLoading() {
    if (!m_loader) return;
    // The entry leaves the set before the loader is destroyed.
    loadingQueries().remove(this);
    m_loader.reset();
}

void DataQuery::closeLoading(const QString& connectionName) {
    // Iterates over a copy because close() removes each query from the live set.
    const QSet<DataQuery*> loading = loadingQueries();
    for (DataQuery* q : loading)
        if (connectionName.isEmpty() || q->m_connection == connectionName) q->close();
    if (connectionName.isEmpty() || isServerConnection(connectionName)) dropSpareServerReaders();
}

void DataQuery::exec() {
    // Closing first throws away any open result, so after exec the query is empty.
    close();
    if (isServerConnection(m_connection)) {
        serverExec(m_connection, m_sql, m_params);
        return;
    }
    QSqlQuery q(connectionFor(m_connection));
    if (!q.prepare(m_sql)) throw DbError(q.lastError().text(), m_sql);
    bindAll(q);
    if (!q.exec()) throw DbError(q.lastError().text(), m_sql);
}

void DataQuery::close() {
    stopLoading();
    // A reset is sent only when there was something to clear, so closing a query that is already
    // closed does not make models recount.
    const bool wasOpen = m_open || !m_rows.isEmpty() || !m_fields.isEmpty();
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_index.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    // Going back to Browse drops any pending append or edit.
    m_state = State::Browse;
    if (wasOpen) Q_EMIT reset();
}

int DataQuery::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

void DataQuery::first() {
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_bof = m_rows.isEmpty();
}

void DataQuery::next() {
    // On the last row read so far while reading goes on (for example row 499 of 500), this waits
    // for everything, so walking never stops at the first screenful.
    if (m_cur + 1 >= m_rows.size()) wholeResult();
    if (m_rows.isEmpty()) { m_eof = true; return; }
    // On the true last row, only eof is set and the cursor stays where it is.
    if (m_cur + 1 < m_rows.size()) { ++m_cur; m_bof = false; } else m_eof = true;
}

void DataQuery::prior() {
    // Moving backward never waits, because earlier rows are always in.
    if (m_rows.isEmpty()) { m_bof = true; return; }
    if (m_cur > 0) { --m_cur; m_eof = false; } else m_bof = true;
}

void DataQuery::last() {
    wholeResult();
    m_cur = int(m_rows.size()) - 1;
    m_eof = m_bof = m_rows.isEmpty();
}

// An empty result counts as eof whatever the flag says.
bool DataQuery::eof() const { return m_eof || m_rows.isEmpty(); }

void DataQuery::setRecNo(int row) {
    if (row >= m_rows.size()) wholeResult();
    // An index out of range leaves the current row as it was.
    if (row < 0 || row >= m_rows.size()) return;
    m_cur = row;
    m_eof = m_bof = false;
}

bool DataQuery::locate(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    // An unknown field returns false without waiting for the rows.
    if (c < 0) return false;
    wholeResult();
    // The comparison is by text, so an int 5, a double 5.0 and the string "5" all match. A null
    // cell and an empty-text cell both give "".
    const QString want = variantText(value);
    for (int r = 0; r < m_rows.size(); ++r) {
        if (variantText(m_rows[r][c]) == want) { setRecNo(r); return true; }
    }
    return false;
}

void DataQuery::requireRow(const char* what) const {
    if (m_cur < 0 || m_cur >= m_rows.size())
        throw DbError(QStringLiteral("%1：没有当前记录").arg(QString::fromLatin1(what)), m_sql);
}

QVariant DataQuery::value(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0) throw DbError(QStringLiteral("字段 %1 不存在").arg(field), m_sql);
    // While appending or editing, reads see the buffer, so values set with setField show at once.
    if (m_state != State::Browse) return m_buffer[c];
    // An unknown field throws, but a missing row gives a null QVariant.
    if (m_cur < 0 || m_cur >= m_rows.size()) return QVariant();
    return m_rows[m_cur][c];
}

QString DataQuery::asString(const QString& field) const { return variantText(value(field)); }
double DataQuery::asFloat(const QString& field) const { return value(field).toDouble(); }
int DataQuery::asInt(const QString& field) const { return value(field).toInt(); }
// Because value() is checked first, an unknown field throws here too, not only a missing value.
bool DataQuery::isNull(const QString& field) const { return value(field).isNull(); }

QVariant DataQuery::valueAt(int row, int column) const {
    // Waits only when the row asked for is beyond the rows read so far.
    if (row >= m_rows.size()) wholeResult();
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return QVariant();
    return m_rows[row][column];
}

QVariant DataQuery::valueAt(int row, const QString& field) const { return valueAt(row, fieldIndex(field)); }

// Changes only the copy in memory. The rowChanged signal lets the views repaint.
void DataQuery::setValueAt(int row, int column, const QVariant& v) {
    if (row >= m_rows.size()) wholeResult();
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return;
    m_rows[row][column] = v;
    Q_EMIT rowChanged(row);
}

QString DataQuery::tableName() const {
    // "select ... from <one table> [where|order|group ...]"; a join or subquery gives "".
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+.*?\s+from\s+\[?([A-Za-z_][A-Za-z0-9_]*)\]?\s*(?:$|where\b|order\b|group\b|limit\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The lazy match uses the first " from ". For "select * from [orders] where x=1" it gives
    // "orders", and "select a from t1, t2" gives "" because the comma cannot follow the name.
    auto m = re.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

void DataQuery::append() {
    // Waits for the whole result so the new row is placed after all rows.
    wholeResult();
    if (!m_open) throw DbError(QStringLiteral("数据集未打开"), m_sql);
    m_state = State::Insert;
    m_buffer = QVector<QVariant>(m_fields.size());
    // Every column starts as null and clean. post writes only the columns set through setField.
    m_dirty = QVector<bool>(m_fields.size(), false);
}

void DataQuery::edit() {
    wholeResult();
    requireRow("edit");
    m_state = State::Edit;
    // The buffer starts as a copy of the current row.
    m_buffer = m_rows[m_cur];
    m_dirty = QVector<bool>(m_fields.size(), false);
}

void DataQuery::setField(const QString& field, const QVariant& value) {
    if (m_state == State::Browse) throw DbError(QStringLiteral("数据集不在编辑状态"), m_sql);
    const int c = fieldIndex(field);
    if (c < 0) throw DbError(QStringLiteral("字段 %1 不存在").arg(field), m_sql);
    m_buffer[c] = value;
    m_dirty[c] = true;
}

void DataQuery::post() {
    if (m_state == State::Browse) return;
    const QString table = tableName();
    if (table.isEmpty()) throw DbError(QStringLiteral("只能修改单表查询的记录"), m_sql);
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < m_fields.size(); ++i) {
        // The id column is never written: an insert leaves it to the database, and an update uses
        // it in the where clause.
        if (!m_dirty[i] || m_fields[i].compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) continue;
        cols << m_fields[i];
        vals << m_buffer[i];
    }
    QSqlQuery q(connectionFor(m_connection));
    QString sql;
    if (m_state == State::Insert) {
        // An append with no fields set still inserts a row, with the table's default values.
        if (cols.isEmpty())
            sql = QStringLiteral("insert into %1 default values").arg(table);
        else
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(','));
    } else {
        const int idc = fieldIndex(QStringLiteral("id"));
        if (idc < 0) throw DbError(QStringLiteral("数据集没有 id 字段，无法保存修改"), m_sql);
        // An edit with nothing changed sends no statement and only leaves the editing state.
        if (cols.isEmpty()) { m_rows[m_cur] = m_buffer; m_state = State::Browse; return; }
        QStringList sets;
        for (const QString& c : cols) sets << c + "=?";
        sql = QStringLiteral("update %1 set %2 where id=?").arg(table, sets.join(','));
        // The id is added last so it binds to the final "?". For columns a and b this gives
        // "update t set a=?,b=? where id=?" with values [a, b, id].
        vals << m_rows[m_cur][idc];
    }
    QVariant newId;
    if (isServerConnection(m_connection)) {
        const bool wantId = m_state == State::Insert && fieldIndex(QStringLiteral("id")) >= 0;
        // On a server, " returning id" is added to inserts so the row gets back the id the
        // database gave it.
        const ServerResult r = serverExecList(m_connection, wantId ? sql + QStringLiteral(" returning id") : sql, vals);
        if (wantId && r.rows() > 0) newId = r.value(0, 0);
    } else {
        if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
        for (const QVariant& v : vals) q.addBindValue(v);
        if (!q.exec()) throw DbError(q.lastError().text(), sql);
        // For SQLite this is the rowid of the insert. Only the insert branch below uses it.
        newId = q.lastInsertId();
    }
    if (m_state == State::Insert) {
        const int idc = fieldIndex(QStringLiteral("id"));
        if (idc >= 0) m_buffer[idc] = newId;
        // The new row goes at the end, whatever the select's ordering, and becomes the current
        // row.
        m_rows.push_back(m_buffer);
        m_cur = int(m_rows.size()) - 1;
        m_eof = m_bof = false;
        m_state = State::Browse;
        Q_EMIT reset();
    } else {
        m_rows[m_cur] = m_buffer;
        m_state = State::Browse;
        Q_EMIT rowChanged(m_cur);
    }
}

// The buffer is not cleared, but in Browse state it is no longer read.
void DataQuery::cancel() { m_state = State::Browse; }

void DataQuery::deleteRecord() {
    wholeResult();
    requireRow("delete");
    const QString table = tableName();
    // Deleting needs both a single table and an id column, otherwise it throws before anything is
    // sent.
    const int idc = fieldIndex(QStringLiteral("id"));
    if (table.isEmpty() || idc < 0) throw DbError(QStringLiteral("只能删除单表查询的记录"), m_sql);
    const QString sql = QStringLiteral("delete from %1 where id=?").arg(table);
    if (isServerConnection(m_connection)) {
        serverExecList(m_connection, sql, {m_rows[m_cur][idc]});
    } else {
        QSqlQuery q(connectionFor(m_connection));
        q.prepare(sql);
        q.addBindValue(m_rows[m_cur][idc]);
        if (!q.exec()) throw DbError(q.lastError().text(), sql);
    }
    m_rows.removeAt(m_cur);
    // The cursor keeps its index, which is now the following row, or moves to the new last row.
    // With three rows, deleting index 2 leaves the cursor on 1.
    if (m_cur >= m_rows.size()) m_cur = int(m_rows.size()) - 1;
    m_eof = m_bof = m_rows.isEmpty();
    Q_EMIT reset();
}

// ---------------------------------------------------------------------------

DataQueryModel::DataQueryModel(DataQuery* query, QObject* parent) : QAbstractTableModel(parent) { setQuery(query); }

void DataQueryModel::setQuery(DataQuery* query) {
    beginResetModel();
    // Dropping the old connections stops a previous query's signals from reaching this model.
    disconnect(m_c1);
    disconnect(m_c2);
    disconnect(m_c3);
    disconnect(m_c4);
    m_query = query;
    if (m_query) {
        m_c1 = connect(m_query, &DataQuery::reset, this, [this] { onReset(); });
        m_c2 = connect(m_query, &DataQuery::rowChanged, this, [this](int row) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        m_c3 = connect(m_query, &DataQuery::rowsAppended, this, [this](int, int last) {
            // m_rows counts the rows already shown. With m_rows at 500, rowsAppended(500, 799)
            // inserts rows 500 to 799 and sets it to 800. A range already counted by a reset is
            // ignored.
            if (last < m_rows) return;
            beginInsertRows({}, m_rows, last);
            m_rows = last + 1;
            endInsertRows();
        });
        m_c4 = connect(m_query, &DataQuery::loaded, this, &DataQueryModel::loaded);
    }
    // Counts the rows read so far, not recordCount, so attaching a model never waits for a
    // background read.
    m_rows = m_query ? m_query->loadedCount() : 0;
    endResetModel();
}

void DataQueryModel::onReset() {
    beginResetModel();
    // Uses the same count as setQuery, so a reset never waits for a background read either.
    m_rows = m_query ? m_query->loadedCount() : 0;
    endResetModel();
}

void DataQueryModel::setCaption(const QString& field, const QString& caption) {
    // Grids re-apply their captions on every reset of a model they may share with other grids; an
    // unchanged caption is no news (announcing it mid-reset reaches proxies not yet reset).
    const auto it = m_captions.constFind(field.toLower());
    // Captions are keyed by the lower-cased field name, so a caption matches its field whatever
    // case is used.
    if (it != m_captions.constEnd() && *it == caption) return;
    m_captions.insert(field.toLower(), caption);
    // No columns yet (query not open): there is no section to announce.
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A field with no caption shows its own name.
QString DataQueryModel::caption(const QString& field) const { return m_captions.value(field.toLower(), field); }

int DataQueryModel::rowCount(const QModelIndex& parent) const {
    // Views see only the rows announced so far, not the query's full count.
    return parent.isValid() || !m_query ? 0 : m_rows;
}

int DataQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_query ? 0 : m_query->fieldCount();
}

QVariant DataQueryModel::data(const QModelIndex& index, int role) const {
    if (!m_query || !index.isValid()) return {};
    // Display and edit roles give the same raw value. Cells out of range give null.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return m_query->valueAt(index.row(), index.column());
    return {};
}

QVariant DataQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return caption(fieldName(section));
}

QString DataQueryModel::fieldName(int column) const {
    // An out-of-range column gives an empty name, so its header shows "".
    if (!m_query || column < 0 || column >= m_query->fieldCount()) return {};
    return m_query->fieldNames().at(column);
}

bool isNumberVariant(const QVariant& v) {
    // Only these six types count as numbers. A string such as "5", and a bool, give false.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}
