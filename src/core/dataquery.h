#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class BackgroundSelect;
class QSqlQuery;

// True for a value the database gave as a number (not as text).
bool isNumberVariant(const QVariant& v);

// A query whose open() fetches the whole result into memory: a static snapshot that later
// statements do not change. Rows are walked with first/next/eof and read by field name.
// For a select over one table, append/edit + setField + post writes that row back at once by `id`.
//
// openProgressive() lets a long list be shown from its first rows: it returns once the first screenfuls are
// in, and a reader of its own (its own connection, one snapshot, never in a writer's way) brings the rest, which
// is appended as it comes (rowsAppended, then loaded). Whatever needs the whole result (recordCount, last,
// locate, walking past the rows in, editing) waits for the rest first, so callers see the same rows either way.
class DataQuery : public QObject {
    Q_OBJECT
public:
    explicit DataQuery(const QString& connectionName, QObject* parent = nullptr);
    ~DataQuery() override;

    QString connectionName() const { return m_connection; }
    void setConnectionName(const QString& name) { m_connection = name; }

    // Text and parameters. Parameters are named (":sn"); the name may be given with or without the colon.
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    void clearParams() { m_params.clear(); }
    void setParam(const QString& name, const QVariant& value);
    void setParams(const QVariantMap& params);
    QVariantMap params() const { return m_params; }

    void open();   // runs the select and fetches every row
    void openProgressive();  // the first rows now, the rest in the background (open() where that cannot be)
    bool isLoading() const { return bool(m_loader); }
    int loadedCount() const { return int(m_rows.size()); }  // rows in so far (all of them once loaded)
    void fetchAll();  // waits for the rows still being read; throws DbError when their reading failed
    // Closes every query of the connection still loading ("" every connection), its reader stopped:
    // before the connection is closed or its file replaced, a list read to its end could be long to wait
    // for and would be of the books that are going. For a server connection, the connections kept for its
    // lists go too.
    static void closeLoading(const QString& connectionName = {});
    static constexpr int kFirstRows = 500;  // what openProgressive waits for before it returns
    void exec();   // runs a statement that returns no rows
    void close();
    bool isOpen() const { return m_open; }

    // Shape and walking.
    int recordCount() const {
        wholeResult();
        return int(m_rows.size());
    }
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // -1 when absent; names compare without case
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_cur; }  // 0-based current row, -1 when empty
    void setRecNo(int row);
    bool locate(const QString& field, const QVariant& value);

    // Current row.
    QVariant value(const QString& field) const;
    QString asString(const QString& field) const;
    double asFloat(const QString& field) const;
    int asInt(const QString& field) const;
    bool isNull(const QString& field) const;
    // Any row.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;
    void setValueAt(int row, int column, const QVariant& v);  // in memory only

    // Editing of a one-table select.
    void append();
    void edit();
    void setField(const QString& field, const QVariant& value);
    void post();
    void cancel();
    void deleteRecord();  // deletes the current row by id, at once
    bool isEditing() const { return m_state != State::Browse; }
    QString tableName() const;  // the single table of the select, or "" when there is none

Q_SIGNALS:
    void reset();           // the whole result changed (open/close)
    void rowChanged(int row);
    void rowsAppended(int first, int last);  // rows read in the background were added at the end
    void loaded();          // a progressive opening has all its rows

private:
    enum class State { Browse, Insert, Edit };
    void takeLoaded(bool throwErrors);
    void stopLoading();
    void wholeResult() const;  // fetchAll for a const reader
    void bindAll(QSqlQuery& q) const;
    void requireRow(const char* what) const;

    QString m_connection;
    QString m_sql;
    QVariantMap m_params;
    bool m_open = false;
    QStringList m_fields;
    QHash<QString, int> m_index;  // lower-case name -> column
    QVector<QVector<QVariant>> m_rows;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    QVector<QVariant> m_buffer;
    QVector<bool> m_dirty;
    std::unique_ptr<BackgroundSelect> m_loader;
};

// A DataQuery shown in a view. Column captions can be set by field name.
class DataQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataQueryModel(DataQuery* query, QObject* parent = nullptr);
    DataQuery* query() const { return m_query; }
    void setQuery(DataQuery* query);
    void setCaption(const QString& field, const QString& caption);
    QString caption(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QString fieldName(int column) const;

Q_SIGNALS:
    void loaded();  // the query's progressive opening has all its rows

private:
    void onReset();
    DataQuery* m_query = nullptr;
    int m_rows = 0;  // the rows announced to views (the query's rows in so far)
    QHash<QString, QString> m_captions;
    QMetaObject::Connection m_c1, m_c2, m_c3, m_c4;
};
