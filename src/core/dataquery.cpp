#include "core/dataquery.h"

#include "core/dberror.h"
#include "core/serverdb.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString paramKey(const QString& name) { return name.startsWith(':') ? name : ':' + name; }

QSqlDatabase connectionFor(const QString& name) {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("数据库连接 %1 未打开").arg(name));
    return db;
}

// Jet gave NULL money/quantity/text fields as empty text; callers read values through these.
QString variantText(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) {
        double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// The native handle behind a Qt connection when it is a SQLite file, else null.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// The Qt driver's error text ("<engine message> <what failed>"), so callers read the same words.
QString sqliteError(sqlite3* db, const char* what) {
    return QString::fromUtf8(sqlite3_errmsg(db)) + QLatin1Char(' ') + QString::fromLatin1(what);
}

// Binds one value as the Qt driver does: a null value or null text as NULL, numbers as numbers, a
// byte array as a blob, a date-time in ISO form with milliseconds, anything else as its text.
int bindLikeQt(sqlite3_stmt* st, int i, const QVariant& v) {
    const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
    if (v.isNull() || nullText) return sqlite3_bind_null(st, i);
    auto text = [&](const QString& s) {
        return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    };
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QDateTime: return text(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime: return text(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default: return text(v.toString());
    }
}

// A select read straight from SQLite into `rows`, with the values and names the Qt driver gives
// (integer as qlonglong, real as double, text as QString, NULL as a null QString, blob as QByteArray;
// names without double quotes). The driver copies every value twice through its row cache, which was
// most of the cost of a long list.
void selectNative(sqlite3* db, const QString& sql, const QVariantMap& params, QStringList& fields,
                  QVector<QVector<QVariant>>& rows) {
    sqlite3_stmt* st = nullptr;
    const void* tail = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &st, &tail) != SQLITE_OK) {
        const QString err = sqliteError(db, "Unable to execute statement");
        sqlite3_finalize(st);
        throw DbError(err, sql);
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty())
        throw DbError(sqliteError(db, "Unable to execute multiple statements at a time"), sql);
    if (!st) return;  // an empty statement
    for (int i = 1, n = sqlite3_bind_parameter_count(st); i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        const auto it = name ? params.constFind(QString::fromUtf8(name)) : params.constEnd();
        if (it == params.constEnd()) throw DbError(QStringLiteral("Parameter count mismatch"), sql);
        if (bindLikeQt(st, i, *it) != SQLITE_OK) throw DbError(sqliteError(db, "Unable to bind parameters"), sql);
    }
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        fields << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(st, i))).remove(QLatin1Char('"'));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(sqliteError(db, "Unable to fetch row"), sql);
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: row[i] = qlonglong(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: row[i] = sqlite3_column_double(st, i); break;
            case SQLITE_NULL: row[i] = QVariant(QMetaType::fromType<QString>()); break;
            case SQLITE_BLOB:
                row[i] = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default:
                row[i] = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                                 sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
                break;
            }
        }
        rows.push_back(std::move(row));
    }
}

}  // namespace

DataQuery::DataQuery(const QString& connectionName, QObject* parent)
    : QObject(parent), m_connection(connectionName) {}

void DataQuery::setSql(const QString& sql) {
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
    first();
    Q_EMIT reset();
}

void DataQuery::exec() {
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
    const bool wasOpen = m_open || !m_rows.isEmpty() || !m_fields.isEmpty();
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_index.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    if (wasOpen) Q_EMIT reset();
}

int DataQuery::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

void DataQuery::first() {
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_bof = m_rows.isEmpty();
}

void DataQuery::next() {
    if (m_rows.isEmpty()) { m_eof = true; return; }
    if (m_cur + 1 < m_rows.size()) { ++m_cur; m_bof = false; } else m_eof = true;
}

void DataQuery::prior() {
    if (m_rows.isEmpty()) { m_bof = true; return; }
    if (m_cur > 0) { --m_cur; m_eof = false; } else m_bof = true;
}

void DataQuery::last() {
    m_cur = int(m_rows.size()) - 1;
    m_eof = m_bof = m_rows.isEmpty();
}

bool DataQuery::eof() const { return m_eof || m_rows.isEmpty(); }

void DataQuery::setRecNo(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    m_cur = row;
    m_eof = m_bof = false;
}

bool DataQuery::locate(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0) return false;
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
    if (m_state != State::Browse) return m_buffer[c];
    if (m_cur < 0 || m_cur >= m_rows.size()) return QVariant();
    return m_rows[m_cur][c];
}

QString DataQuery::asString(const QString& field) const { return variantText(value(field)); }
double DataQuery::asFloat(const QString& field) const { return value(field).toDouble(); }
int DataQuery::asInt(const QString& field) const { return value(field).toInt(); }
bool DataQuery::isNull(const QString& field) const { return value(field).isNull(); }

QVariant DataQuery::valueAt(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return QVariant();
    return m_rows[row][column];
}

QVariant DataQuery::valueAt(int row, const QString& field) const { return valueAt(row, fieldIndex(field)); }

void DataQuery::setValueAt(int row, int column, const QVariant& v) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return;
    m_rows[row][column] = v;
    Q_EMIT rowChanged(row);
}

QString DataQuery::tableName() const {
    // "select ... from <one table> [where|order|group ...]"; a join or subquery gives "".
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+.*?\s+from\s+\[?([A-Za-z_][A-Za-z0-9_]*)\]?\s*(?:$|where\b|order\b|group\b|limit\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

void DataQuery::append() {
    if (!m_open) throw DbError(QStringLiteral("数据集未打开"), m_sql);
    m_state = State::Insert;
    m_buffer = QVector<QVariant>(m_fields.size());
    m_dirty = QVector<bool>(m_fields.size(), false);
}

void DataQuery::edit() {
    requireRow("edit");
    m_state = State::Edit;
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
        if (!m_dirty[i] || m_fields[i].compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) continue;
        cols << m_fields[i];
        vals << m_buffer[i];
    }
    QSqlQuery q(connectionFor(m_connection));
    QString sql;
    if (m_state == State::Insert) {
        if (cols.isEmpty())
            sql = QStringLiteral("insert into %1 default values").arg(table);
        else
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(','));
    } else {
        const int idc = fieldIndex(QStringLiteral("id"));
        if (idc < 0) throw DbError(QStringLiteral("数据集没有 id 字段，无法保存修改"), m_sql);
        if (cols.isEmpty()) { m_rows[m_cur] = m_buffer; m_state = State::Browse; return; }
        QStringList sets;
        for (const QString& c : cols) sets << c + "=?";
        sql = QStringLiteral("update %1 set %2 where id=?").arg(table, sets.join(','));
        vals << m_rows[m_cur][idc];
    }
    QVariant newId;
    if (isServerConnection(m_connection)) {
        const bool wantId = m_state == State::Insert && fieldIndex(QStringLiteral("id")) >= 0;
        const ServerResult r = serverExecList(m_connection, wantId ? sql + QStringLiteral(" returning id") : sql, vals);
        if (wantId && r.rows() > 0) newId = r.value(0, 0);
    } else {
        if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
        for (const QVariant& v : vals) q.addBindValue(v);
        if (!q.exec()) throw DbError(q.lastError().text(), sql);
        newId = q.lastInsertId();
    }
    if (m_state == State::Insert) {
        const int idc = fieldIndex(QStringLiteral("id"));
        if (idc >= 0) m_buffer[idc] = newId;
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

void DataQuery::cancel() { m_state = State::Browse; }

void DataQuery::deleteRecord() {
    requireRow("delete");
    const QString table = tableName();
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
    if (m_cur >= m_rows.size()) m_cur = int(m_rows.size()) - 1;
    m_eof = m_bof = m_rows.isEmpty();
    Q_EMIT reset();
}

// ---------------------------------------------------------------------------

DataQueryModel::DataQueryModel(DataQuery* query, QObject* parent) : QAbstractTableModel(parent) { setQuery(query); }

void DataQueryModel::setQuery(DataQuery* query) {
    beginResetModel();
    disconnect(m_c1);
    disconnect(m_c2);
    m_query = query;
    if (m_query) {
        m_c1 = connect(m_query, &DataQuery::reset, this, [this] { onReset(); });
        m_c2 = connect(m_query, &DataQuery::rowChanged, this, [this](int row) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    endResetModel();
}

void DataQueryModel::onReset() {
    beginResetModel();
    endResetModel();
}

void DataQueryModel::setCaption(const QString& field, const QString& caption) {
    // Grids re-apply their captions on every reset of a model they may share with other grids; an
    // unchanged caption is no news (announcing it mid-reset reaches proxies not yet reset).
    const auto it = m_captions.constFind(field.toLower());
    if (it != m_captions.constEnd() && *it == caption) return;
    m_captions.insert(field.toLower(), caption);
    // No columns yet (query not open): there is no section to announce.
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString DataQueryModel::caption(const QString& field) const { return m_captions.value(field.toLower(), field); }

int DataQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_query ? 0 : m_query->recordCount();
}

int DataQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_query ? 0 : m_query->fieldCount();
}

QVariant DataQueryModel::data(const QModelIndex& index, int role) const {
    if (!m_query || !index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return m_query->valueAt(index.row(), index.column());
    return {};
}

QVariant DataQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return caption(fieldName(section));
}

QString DataQueryModel::fieldName(int column) const {
    if (!m_query || column < 0 || column >= m_query->fieldCount()) return {};
    return m_query->fieldNames().at(column);
}

bool isNumberVariant(const QVariant& v) {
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
