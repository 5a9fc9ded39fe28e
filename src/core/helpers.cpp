/*
 * Shared helpers: exact decimal rounding, and new codes and document numbers derived from the
 * current maxima in the database. It also covers pinyin initials taken from GB18030 bytes, combo
 * boxes filled from tables, amounts in Chinese capitals, replacement of SQL-sensitive characters,
 * and display formats for money and quantities. Queries run through getSqlValue, getZtSqlValue or
 * openQuery on the data module's scratch queries. DbError is what the number helpers throw for bad
 * input. Column sizes are cached for the life of the process.
 */
#include "core/helpers.h"

#include "core/dialect.h"

#include "core/appglobals.h"
#include "core/datamodule.h"
#include "core/numberedit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>

#include <charconv>
#include <optional>
#include <cmath>
#include <cstdlib>

// ---- Rounding -------------------------------------------------------------------------------

namespace {

// The shortest text that reads back as the same double, in fixed notation ("0.1", "-2.675", "1e-7" as
// "0.0000001").
std::string shortestFixed(double v) {
    // Large enough for the longest shortest fixed form: a value near DBL_MAX has 309 integer
    // digits, and the smallest subnormal needs about 326 characters.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::to_string(v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Rounds value/qty half away from zero to decimals places (clamped to 0..6) without binary error.
// Both figures are scaled to whole millionths and num is scaled further by 10^decimals, then
// integer division with a remainder test gives the rounded k. Example: value 10, qty 3, decimals 2
// gives num 1000000000 and den 3000000, so k is 333 with remainder 1000000. Since 2000000 <
// 3000000, the result stays 3.33.
double averageCost(double value, double qty, int decimals) {
    decimals = qBound(0, decimals, 6);
    // In millionths both figures are whole numbers; their quotient is then rounded exactly.
    const double n = std::round(value * 1e6), d = std::round(qty * 1e6);
    // Non-finite figures, a quantity that rounds to zero millionths, or magnitudes near the 64-bit
    // limit fall back to rounding the double quotient.
    if (!std::isfinite(n) || !std::isfinite(d) || d == 0 || std::fabs(n) >= 9e18 || std::fabs(d) >= 9e18)
        return roundHalfAway(value / qty, decimals);
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    __int128 num = __int128(static_cast<long long>(n)) * kScale[decimals];
    __int128 den = static_cast<long long>(d);
    // The sign moves onto the numerator and then off it, so the division and the remainder test
    // work on non-negative numbers. The sign is put back on the result.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool neg = num < 0;
    if (neg) num = -num;
    __int128 k = num / den;
    // Rounding the magnitude half up means half away from zero overall. Example: value −5, qty 2,
    // decimals 0 gives num 5000000 and den 2000000, so k is 2 with remainder 1000000. The test
    // 2000000 ≥ 2000000 holds, so k becomes 3 and the result is −3.
    if (2 * (num % den) >= den) ++k;
    // Above 2^53 a long long no longer converts to double exactly.
    if (k >= (__int128(1) << 53)) return roundHalfAway(value / qty, decimals);
    const double r = double(static_cast<long long>(k)) / double(kScale[decimals]);
    return neg ? -r : r;
}

// Rounds half away from zero on the value's shortest decimal text, not on its binary value, so
// 2.675 (stored slightly below) still gives 2.68. nudge is added first, and decimals is clamped to
// 0..15. Infinities and NaN come back unchanged.
double roundHalfAway(double value, int decimals, double nudge) {
    double v = value + nudge;
    if (!std::isfinite(v)) return v;
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // A value that is already the double nearest to some k / 10^decimals has a shortest text of at most
    // that many decimals, which the text rule below returns unchanged: answered without the text (the
    // running balances of a ledger walk are mostly such values). Kept to magnitudes where k has at most
    // 14 digits, so that no shorter text of another magnitude can round-trip instead.
    if (decimals <= 6 && std::fabs(v) < 1e8) {
        static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        const double p = kScale[decimals];
        // Example: 12.5 at two decimals gives 1250, which rounds to itself, and 1250/100 is 12.5,
        // so it is returned without building any text.
        if (std::round(v * p) / p == v) return v;
    }
    std::string s = shortestFixed(v);
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    const size_t point = s.find('.');
    // With no point, or no more decimals than asked, the value already has the precision and is
    // returned as is.
    if (point == std::string::npos || s.size() - point - 1 <= size_t(decimals)) return v;
    std::string digits = s.substr(0, point) + s.substr(point + 1, decimals);  // kept digits
    // Only the first dropped digit decides. In the exact shortest text, a '5' or more there means
    // the remainder is at least one half.
    const bool up = s[point + 1 + decimals] >= '5';
    // Example of the carry: 9.995 at two decimals keeps digits "999". Rounding up turns them into
    // "000" and leaves i < 0, so a "1" is inserted, giving 10.00.
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    const size_t intLen = digits.size() - size_t(decimals);
    std::string out = (neg ? "-" : "") + digits.substr(0, intLen);
    if (decimals > 0) out += "." + digits.substr(intLen);
    double r = std::strtod(out.c_str(), nullptr);
    return r == 0.0 ? 0.0 : r;  // no negative zero
}

QString numText(double value) {
    // Zero of either sign, NaN and infinities all give "0". Other values use shortestFixed, so no
    // exponent ever appears.
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
    return QString::fromStdString(shortestFixed(value));
}

// ---- Codes and document numbers -------------------------------------------------------------

namespace {

// Largest all-digit code of a column, compared as integers; "" when there is none. Codes that are
// not numbers (typed or imported by hand) cannot collide with a serial and are left out.
QString maxNumericCode(const QString& table, const QString& column, bool directory) {
    // directory selects both the connection name passed to allDigits and getZtSqlValue instead of
    // getSqlValue, so the test and the query belong to the same database.
    const QString sql = QStringLiteral("select max(cast(trim(%1) as bigint)) from %2 where trim(%1)<>'' and %3")
                            .arg(column, table, allDigits(QStringLiteral("trim(%1)").arg(column),
                                                          directory ? QStringLiteral("ADOConnZT") : QStringLiteral("ADOConn")));
    return directory ? getZtSqlValue(sql) : getSqlValue(sql);
}

QString nextSerial(const QString& maxCode) {
    // An empty maximum, meaning no numeric code yet, starts the serial at 100001. Otherwise the
    // serial is the maximum plus one, e.g. "100057" gives "100058". A maximum that does not parse
    // as a 64-bit integer throws DbError.
    if (maxCode.isEmpty()) return QStringLiteral("100001");
    bool ok = false;
    const qlonglong n = maxCode.toLongLong(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(maxCode));
    return QString::number(n + 1);
}

// Always three digits, zero-padded: 7 ms gives "007".
QString msecText() { return QStringLiteral("%1").arg(AppClock::now().time().msec(), 3, 10, QLatin1Char('0')); }

}  // namespace

QString getNewSn(const QString& table, const QString& column) {
    return nextSerial(maxNumericCode(table, column, false));
}

QString getNewZtSn(const QString& table, const QString& column) {
    return nextSerial(maxNumericCode(table, column, true));
}

QString getNewDjhForDate(const QString& table, const QString& column, const QString& prefix, const QDate& date) {
    const QString stem = prefix + date.toString(QStringLiteral("yyMMdd"));
    // Numbers of this stem are the stem followed by digits only: the range [stem, stem + ":") holds them
    // all (":" follows "9"), so the column's index serves the read. The serial is everything between the
    // stem and the three millisecond digits, compared as an integer so a sixth digit still counts.
    const QString sql = QStringLiteral(
                            "select max(cast(substr(%1,%3,length(%1)-%4) as bigint)) from %2 "
                            "where %1>=:lo and %1<:hi and length(%1)>=%5 and %6")
                            .arg(column, table)
                            .arg(stem.size() + 1)
                            .arg(stem.size() + 3)
                            .arg(stem.size() + 8)
                            .arg(allDigits(QStringLiteral("substr(%1,%2)").arg(column).arg(stem.size() + 1)));
    // With an eight-character stem (a two-letter prefix plus yyMMdd) the arguments %3..%5 become
    // 9, 11 and 16. A stored number of 16 characters made of the stem, "10023" and "417" then
    // yields substr(col,9,5) = 10023. Shorter numbers are not read.
    const QString maxSerial =
        getSqlValue(sql, {{QStringLiteral("lo"), stem}, {QStringLiteral("hi"), stem + QLatin1Char(':')}});
    // The first number of a stem gets serial 10001, and a smaller stored serial is raised to it
    // too, so the serial always has at least five digits. The result is the stem, then the serial,
    // then the current milliseconds.
    qlonglong serial = 10001;
    if (!maxSerial.isEmpty()) serial = maxSerial.toLongLong() + 1;
    if (serial < 10001) serial = 10001;
    return stem + QString::number(serial) + msecText();
}

QString getNewDjhForDate(const QString& table, const QString& column, const QString& prefix, const QString& date) {
    // Accepts "yyyy-MM-dd", or an ISO date or date-time whose first ten characters are the date.
    // Anything else throws DbError.
    QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(date.trimmed().left(10), Qt::ISODate);
    if (!d.isValid()) throw DbError(QStringLiteral("'%1' 不是有效的日期").arg(date));
    return getNewDjhForDate(table, column, prefix, d);
}

QString getNewDjh(const QString& table, const QString& column, const QString& prefix) {
    return getNewDjhForDate(table, column, prefix, AppClock::now().date());
}

// ---- Pinyin initials ------------------------------------------------------------------------

QByteArray toGbk(const QString& text) {
    // Checked once per thread. Without a GB18030 codec the text is returned as Latin-1 bytes.
    thread_local const bool available = QStringEncoder("GB18030").isValid();
    if (!available) return text.toLatin1();
    // An import names tens of thousands of goods: the bytes of each character of the basic plane are
    // kept once encoded, and ASCII is its own encoding.
    thread_local QHash<char16_t, QByteArray> known;
    // The encoder is only built once a character is missing from the cache.
    std::optional<QStringEncoder> enc;
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            out += char(ch.unicode());
            ++i;
            continue;
        }
        const bool plain = !ch.isSurrogate();
        if (plain) {
            if (const auto it = known.constFind(ch.unicode()); it != known.cend()) {
                out += *it;
                ++i;
                continue;
            }
        }
        if (!enc) enc.emplace("GB18030");
        // A surrogate pair is encoded as one character, and a high surrogate at the very end is
        // encoded alone. Surrogates are never cached, because a single char16_t is only half of
        // such a character.
        const qsizetype len = (ch.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QByteArray b = (*enc)(text.mid(i, len));
        // Characters GBK lacks come out of GB18030 as four-byte sequences; they give no letter, so write a
        // two-byte placeholder in their place to keep the walk on character boundaries.
        if (b.size() == 4) b = QByteArrayLiteral("\xA1\xA1");
        if (plain) known.insert(ch.unicode(), b);
        out += b;
        i += len;
    }
    return out;
}

namespace {

#include "core/gbk_initials.inc"  // generated: first letters of the GBK characters outside level 1

}  // namespace

QString getGbInitial(unsigned char b1, unsigned char b2) {
    // The two bytes form one code with b1 high, e.g. 0xB0, 0xA1 gives 176·256 + 161 = 45217, the
    // table's first entry.
    const int code = b1 * 256 + b2;
    struct Block {
        int from;
        char letter;
    };
    // GB2312 level-1 characters are ordered by reading: each letter owns one block of codes.
    static const Block blocks[] = {{45217, 'A'}, {45253, 'B'}, {45761, 'C'}, {46318, 'D'}, {46826, 'E'},
                                   {47010, 'F'}, {47297, 'G'}, {47614, 'H'}, {48119, 'J'}, {49062, 'K'},
                                   {49324, 'L'}, {49896, 'M'}, {50371, 'N'}, {50614, 'O'}, {50622, 'P'},
                                   {50906, 'Q'}, {51387, 'R'}, {51446, 'S'}, {52218, 'T'}, {52698, 'W'},
                                   {52980, 'X'}, {53641, 'Y'}, {54481, 'Z'}};
    // Inside the level-1 range, the letter comes from the last block whose start is not above the
    // code, e.g. 45300 gives 'B'. Codes outside the range go to gbkInitialOutsideLevel1, and a
    // blank answer there becomes an empty string.
    if (code >= 45217 && code <= 55289) {
        char letter = 'A';
        for (const Block& b : blocks)
            if (code >= b.from) letter = b.letter;
        return QString(QLatin1Char(letter));
    }
    return QString(QLatin1Char(gbkInitialOutsideLevel1(b1, b2))).remove(QLatin1Char(' '));
}

QString getPyjm(const QString& text) {
    const QByteArray bytes = toGbk(text);
    QString out;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        // ASCII digits and capitals pass through and lower-case letters are upper-cased, e.g.
        // "ab1" gives "AB1".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            out += QLatin1Char(char(c));
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            out += QLatin1Char(char(c - 'a' + 'A'));
            ++i;
        } else {
            // A two-byte unit; a lone last byte has no partner and gives nothing.
            if (i + 1 < n) out += getGbInitial(c, static_cast<unsigned char>(bytes.at(i + 1)));
            i += 2;
        }
    }
    return out;
}

// ---- Combo boxes ----------------------------------------------------------------------------

namespace {

struct Row {
    QString text;
    QString key;
};

// Reads every row through the data module's shared scratch query, using the directory one when
// directory is set. Display texts are trimmed but keys are not, and the query is closed before
// returning so the next caller finds it free.
QList<Row> readRows(const QString& sql, const QString& displayColumn, const QString& keyColumn, bool directory) {
    DataQuery* q = directory ? F_DataModule->QueryTmpZT : F_DataModule->QueryTmp;
    openQuery(q, sql);
    QList<Row> rows;
    for (q->first(); !q->eof(); q->next())
        rows.append({q->asString(displayColumn).trimmed(), keyColumn.isEmpty() ? QString() : q->asString(keyColumn)});
    q->close();
    return rows;
}

// where is appended verbatim, so it must carry its own where keyword. A blank one is left out.
QString selectAll(const QString& table, const QString& orderColumn, const QString& where = {}) {
    QString sql = QStringLiteral("select * from ") + table;
    if (!where.trimmed().isEmpty()) sql += QLatin1Char(' ') + where;
    if (!orderColumn.isEmpty()) sql += QStringLiteral(" order by ") + orderColumn;
    return sql;
}

}  // namespace

void fillCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
               const QString& addEmpty, const QString& orderColumn) {
    const auto rows = readRows(selectAll(table, orderColumn), displayColumn, {}, false);
    // Signals are blocked while refilling, so index-change handlers do not run for the
    // intermediate states. The blocker releases them at return.
    QSignalBlocker block(combo);
    combo->clear();
    // The only difference from fillCxCombo is the order: here the empty item comes before
    // firstItem.
    if (addEmpty == QLatin1String("1")) combo->addItem(QString());
    if (!firstItem.isEmpty()) combo->addItem(firstItem);
    for (const Row& r : rows) combo->addItem(r.text);
}

void fillCxCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
                 const QString& addEmpty, const QString& orderColumn) {
    const auto rows = readRows(selectAll(table, orderColumn), displayColumn, {}, false);
    QSignalBlocker block(combo);
    combo->clear();
    if (!firstItem.isEmpty()) combo->addItem(firstItem);
    if (addEmpty == QLatin1String("1")) combo->addItem(QString());
    for (const Row& r : rows) combo->addItem(r.text);
}

void fillZtKeyCombo(QComboBox* combo, const QString& table, const QString& displayColumn,
                    const QString& orderColumn, const QString& keyColumn) {
    const auto rows = readRows(selectAll(table, orderColumn), displayColumn, keyColumn, true);
    QSignalBlocker block(combo);
    combo->clear();
    for (const Row& r : rows) combo->addItem(r.text, r.key);
}

void fillKeyCombo(QComboBox* combo, const QString& table, const QString& displayColumn, const QString& firstItem,
                  const QString& orderColumn, const QString& keyColumn) {
    const auto rows = readRows(selectAll(table, orderColumn), displayColumn, keyColumn, false);
    QSignalBlocker block(combo);
    combo->clear();
    // getComboKey returns "-1" for this leading item.
    if (!firstItem.isEmpty()) combo->addItem(firstItem, QStringLiteral("-1"));
    for (const Row& r : rows) combo->addItem(r.text, r.key);
}

void fillKeyComboWhere(QComboBox* combo, const QString& table, const QString& displayColumn,
                       const QString& lastItem, const QString& whereClause, const QString& orderColumn,
                       const QString& keyColumn) {
    const auto rows = readRows(selectAll(table, orderColumn, whereClause), displayColumn, keyColumn, false);
    QSignalBlocker block(combo);
    combo->clear();
    for (const Row& r : rows) combo->addItem(r.text, r.key);
    // The trailing "-1" item is added only when a filter was given.
    if (!whereClause.trimmed().isEmpty() && !lastItem.isEmpty()) combo->addItem(lastItem, QStringLiteral("-1"));
}

QString getComboKey(const QComboBox* combo, int index) {
    // Empty for a null combo, an index out of range, or an item added without data.
    if (!combo || index < 0 || index >= combo->count()) return QString();
    return combo->itemData(index, Qt::UserRole).toString();
}

void fillJsfsCombo(QComboBox* combo, const QString& kind) {
    QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QStringLiteral("按实付款结算"), QStringLiteral("1"));
    // The second way of settling exists only for "cg" and "xs". Any other kind gets the single
    // item.
    if (kind == QLatin1String("cg")) combo->addItem(QStringLiteral("余款记入应付帐"), QStringLiteral("2"));
    if (kind == QLatin1String("xs")) combo->addItem(QStringLiteral("余款记入应收帐"), QStringLiteral("2"));
    // Filled after the window was first shown: the box follows its longest entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// ---- Goods and goods classes ----------------------------------------------------------------

namespace {

// A code as a non-negative integer; false when it is not all digits or too long.
bool codeNumber(const QString& text, qlonglong& n) {
    const QString t = text.trimmed();
    // Eighteen digits stay below the qlonglong maximum of nineteen, so every text accepted here
    // converts.
    if (t.isEmpty() || t.size() > 18) return false;
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    bool ok = false;
    n = t.toLongLong(&ok);
    return ok;
}

}  // namespace

QString getNewGoodsSn(const QString& gcCid) {
    bool cidOk = false;
    const qlonglong cid = gcCid.trimmed().toLongLong(&cidOk);
    // First code of a class: the class number followed by zeros, seven digits, then "1".
    const QString first = QString::number(cidOk ? cid * 1000000 : 0).left(7) + QLatin1Char('1');
    try {
        // The newest goods of the class with a numeric code (highest id) decides the code length.
        // The next code is then one more than the largest all-digit code of that length across all
        // classes.
        const QString last = getSqlValue(
            QStringLiteral("select g_sn from jxc_goods where isnumeric(g_sn)=1 and gc_cid=:cid order by id desc limit 1"),
            {{QStringLiteral("cid"), gcCid.trimmed()}});
        qlonglong n = 0;
        // When the class has no numeric code yet, eight-digit codes that begin with the class id
        // are continued. Without any such code, the class's first code is used.
        if (last.isEmpty()) {
            // Eight-digit codes that start with the class number, the largest as an integer.
            const QString v = getSqlValue(
                QStringLiteral("select max(cast(g_sn as bigint)) from jxc_goods where length(g_sn)=8 and "
                               "%1 and substr(g_sn,1,length(:cid))=:cid").arg(allDigits(QStringLiteral("g_sn"))),
                {{QStringLiteral("cid"), gcCid.trimmed()}});
            if (v.isEmpty() || !codeNumber(v, n)) return first;
            return QString::number(n + 1);
        }
        const QString v = getSqlValue(
            QStringLiteral("select max(cast(g_sn as bigint)) from jxc_goods where length(g_sn)=:len and %1")
                .arg(allDigits(QStringLiteral("g_sn"))),
            {{QStringLiteral("len"), last.size()}});
        // A zero maximum restarts at the class's first code, the same as no maximum.
        if (v.isEmpty() || !codeNumber(v, n) || n == 0) return first;
        return QString::number(n + 1);
    } catch (const DbError&) {
        return first;
    }
}

QString getNewGcSn(const QString& gcCid) {
    const QVariantMap cid{{QStringLiteral("cid"), gcCid.trimmed()}};
    // A class directly under parent "1" gets a four-digit code: 1000 first, then one more than the
    // largest. Deeper classes get the parent's code plus three digits, starting at "100". Example:
    // parent "1003" with a largest child "1003107" reads suffix 107 and gives "1003108".
    const QString pid = getSqlValue(QStringLiteral("select gc_pid from jxc_goodsclass where gc_cid=:cid"), cid);
    qlonglong n = 0;
    if (pid == QLatin1String("1")) {
        const QString v = getSqlValue(QStringLiteral(
            "select max(cast(gc_sn as bigint)) from jxc_goodsclass where length(gc_sn)=4 and %1").arg(allDigits(QStringLiteral("gc_sn"))));
        if (v.isEmpty() || !codeNumber(v, n)) return QStringLiteral("1000");
        return QString::number(n + 1);
    }
    const QString p = getSqlValue(QStringLiteral("select gc_sn from jxc_goodsclass where gc_cid=:pid"),
                                  {{QStringLiteral("pid"), pid}});
    // Children's codes: the parent's code and three digits; the largest three digits as an integer.
    const QString v = getSqlValue(
        QStringLiteral("select max(cast(substr(gc_sn,length(:p)+1) as bigint)) from jxc_goodsclass where "
                       "substr(gc_sn,1,length(:p))=:p and length(gc_sn)=length(:p)+3 and %1")
            .arg(allDigits(QStringLiteral("substr(gc_sn,length(:p)+1)"))),
        {{QStringLiteral("p"), p}});
    if (v.isEmpty() || !codeNumber(v, n)) return p + QStringLiteral("100");
    return p + QString::number(n + 1);
}

void finishNewGoodsClass(DataQuery* query) {
    // Fills the code and pinyin initials of the class row at the query's current record and posts
    // it. The class tree query is then reopened so it lists the change.
    const QString cid = query->asString(QStringLiteral("gc_cid"));
    const QString name = query->asString(QStringLiteral("gc_name"));
    const QString sn = getNewGcSn(cid);
    query->edit();
    query->setField(QStringLiteral("gc_sn"), sn);
    query->setField(QStringLiteral("gc_jm"), getPyjm(name));
    query->post();
    DataQuery* tree = F_DataModule->query(QStringLiteral("ADOQueryGoodsClass2"));
    tree->close();
    tree->open();
}

void renameGoodsClass(DataQuery* query, const QString& name) {
    query->edit();
    query->setField(QStringLiteral("gc_name"), name);
    // The initials are recomputed from the new name, so searches by initials match the renamed
    // class.
    query->setField(QStringLiteral("gc_jm"), getPyjm(name));
    query->post();
    DataQuery* tree = F_DataModule->query(QStringLiteral("ADOQueryGoodsClass2"));
    tree->close();
    tree->open();
}

QString getImportFieldId(const QString& caption, const QString& table) {
    return getSqlValue(QStringLiteral("select i_fieldid from jxc_import where i_tablename=:t and i_fieldname=:c"),
                       {{QStringLiteral("t"), table}, {QStringLiteral("c"), caption}});
}

// ---- Partners -------------------------------------------------------------------------------

namespace {

QString defaultPartner(const QString& table, const QString& prefix, const QString& column) {
    // Returns the lowest-id partner marked as default and not forbidden, failing that the
    // lowest-id partner not forbidden. The result is empty when all are forbidden or none exist.
    // prefix builds the column names, e.g. "kh" gives kh_default and kh_forbid.
    const QString base = QStringLiteral("select %1 from %2 where ").arg(column, table);
    QString v = getSqlValue(base + prefix + QStringLiteral("_default<>0 and ") + prefix +
                            QStringLiteral("_forbid=0 order by id limit 1"));
    if (v.isEmpty()) v = getSqlValue(base + prefix + QStringLiteral("_forbid=0 order by id limit 1"));
    return v;
}

}  // namespace

QString getDefaultGhsSn() { return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs"), QStringLiteral("ghs_sn")); }
QString getDefaultGhsName() {
    return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs"), QStringLiteral("ghs_name"));
}
QString getDefaultKhSn() { return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh"), QStringLiteral("kh_sn")); }
QString getDefaultKhName() {
    return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh"), QStringLiteral("kh_name"));
}

QString getKhbjPrice(const QString& khSn, const QString& gSn) {
    return getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=:kh and g_sn=:g order by id limit 1"),
                       {{QStringLiteral("kh"), khSn}, {QStringLiteral("g"), gSn}});
}

QString getKhTypeSn(const QString& khSn) {
    const QString v = getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=:kh order by id limit 1"),
                                  {{QStringLiteral("kh"), khSn}});
    // A customer with no type found falls back to type "1000".
    return v.isEmpty() ? QStringLiteral("1000") : v;
}

// ---- Money in Chinese capitals --------------------------------------------------------------

QString moneyToChinese(const QString& amount) {
    // Accepts an optional leading '-', digits and at most one point. An empty text or any other
    // character gives an empty result.
    QString text = amount.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.isEmpty()) return QString();
    int points = 0;
    for (QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            ++points;
        } else if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
            return QString();
        }
    }
    if (points > 1) return QString();

    // The amount in cents, read digit by digit from the text (never through a binary fraction, which
    // would make 0.29 come out as 28 cents).
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? text : text.left(point);
    QString frac = point < 0 ? QString() : text.mid(point + 1);
    frac = (frac + QStringLiteral("00")).left(2);  // further decimals are dropped
    while (intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
    // Example: "120.5" gives intPart "120", frac "50" and cents "12050". "0.05" gives an empty
    // intPart, cents "05", and finally "5".
    QString cents = intPart + frac;
    while (cents.size() > 1 && cents.startsWith(QLatin1Char('0'))) cents.remove(0, 1);

    static const QString digitNames[] = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"),
                                         QStringLiteral("叁"), QStringLiteral("肆"), QStringLiteral("伍"),
                                         QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"),
                                         QStringLiteral("玖")};
    // p counts positions from the right of the cents text. Position 1 is 分, 2 is 角, 3 is the yuan
    // digit with no unit, 4 is 拾, 5 is 佰, 6 is 仟 and 7 is 万. After that 拾佰仟 repeat with a group
    // unit at every fourth position. Past 亿亿亿 the group unit is empty.
    auto unitOf = [](int p) -> QString {
        switch (p) {
        case 1: return QStringLiteral("分");
        case 2: return QStringLiteral("角");
        case 3: return QString();
        default: break;
        }
        switch ((p - 4) % 4) {
        case 0: return QStringLiteral("拾");
        case 1: return QStringLiteral("佰");
        case 2: return QStringLiteral("仟");
        default: break;
        }
        // p = 7, 11, 15, ...: the group units 万, 亿, 万亿, 亿亿, 万亿亿, 亿亿亿.
        static const QString groups[] = {QStringLiteral("万"),   QStringLiteral("亿"),     QStringLiteral("万亿"),
                                         QStringLiteral("亿亿"), QStringLiteral("万亿亿"), QStringLiteral("亿亿亿")};
        const int g = (p - 7) / 4;
        return g < 6 ? groups[g] : QString();
    };
    // The group positions are 7, 11, 15, and so on.
    auto isGroup = [](int p) { return p > 4 && (p + 1) % 4 == 0; };

    QString out;
    bool zeroPending = false;
    // groupOwed is set when a non-zero digit off a group position is written, and cleared once
    // that group's unit is out. That way an all-zero group writes no unit: 100000000 yuan reads
    // 壹亿元整. 100000 yuan still gets its 万 at the zero in position 7: 壹拾万元整.
    bool groupOwed = true;
    const int len = int(cents.size());
    if (cents == QLatin1String("0")) return QString();  // nothing to write (".00")
    for (int i = 0; i < len; ++i) {
        const int p = len - i;
        const int d = cents.at(i).digitValue();
        if (d != 0) {
            // A run of zeros collapses into one 零, written only when a non-zero digit follows:
            // 1005 yuan gives 壹仟零伍元整.
            if (zeroPending) out += digitNames[0];
            out += digitNames[d] + unitOf(p);
            zeroPending = false;
            groupOwed = !isGroup(p);
        } else {
            zeroPending = true;
            if (isGroup(p) && groupOwed) {
                out += unitOf(p);
                zeroPending = false;
                groupOwed = false;
            }
        }
        if (p == 3) {
            out += QStringLiteral("元");
            // A zero run ending at the yuan digit writes no 零 after 元: "20.5" gives 贰拾元伍角.
            zeroPending = false;
        }
    }
    // 整 is added only when both 角 and 分 are zero. "12.50" ends in 角 without it.
    if (cents.endsWith(QLatin1String("00"))) out += QStringLiteral("整");
    if (negative) out.prepend(QStringLiteral("负"));
    return out;
}

// ---- Operator scratch -----------------------------------------------------------------------

void clearTempSpxf() {
    // Removes only the scratch rows whose a_name is G.CurrentAdmin.
    execSql(QStringLiteral("delete from jxc_tempspxf where a_name=:a"), {{QStringLiteral("a"), G.CurrentAdmin}});
}

// ---- Escaping of user text ------------------------------------------------------------------

namespace {

struct Replacement {
    const char16_t* from;
    const char16_t* to;
    bool lite;  // also applied by safeSqlTextLite
};

// In this order; "*" and "#" map to themselves.
const Replacement kReplacements[] = {
    {u"'", u"‘", true},  {u"?", u"？", true}, {u".", u"．", true}, {u"*", u"*", true},  {u"%", u"％", true},
    {u"!", u"！", true}, {u"#", u"#", true},  {u"$", u"￥", true}, {u"&", u"＆", true}, {u",", u"，", true},
    {u"(", u"（", false}, {u")", u"）", false}, {u"+", u"＋", false}, {u"-", u"－", false}, {u"/", u"／", false},
    {u"@", u"＠", true}, {u"^", u"", true},   {u"~", u"～", true}, {u"`", u"", true},   {u"\"", u"“", true},
};

// Applies the replacements in table order over the whole text. lite skips the five marked false: (
// ) + - /. "^" and "`" are removed outright.
QString escapeText(const QString& text, bool lite) {
    QString out = text;
    for (const Replacement& r : kReplacements) {
        if (lite && !r.lite) continue;
        out.replace(QString::fromUtf16(r.from), QString::fromUtf16(r.to), Qt::CaseInsensitive);
    }
    return out;
}

}  // namespace

QString safeSqlText(const QString& text) { return escapeText(text, false); }
QString safeSqlTextLite(const QString& text) { return escapeText(text, true); }

// Puts a backslash before '\', '%' and '_', so the text matches literally under a LIKE whose
// escape character is '\': "50%_a" gives "50\%\_a".
QString likeEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Example: "a_b" gives "%a\_b%".
QString likeAnywhere(const QString& text) { return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%'); }

QStringList escapedSearchForms(const QString& typed) {
    // Returns the trimmed text, then its full and lite escaped forms, each kept only once. "abc"
    // yields one form. "a(b" yields "a(b" and "a（b", because lite leaves the bracket as it is.
    const QString t = typed.trimmed();
    QStringList forms{t};
    for (const QString& f : {safeSqlText(t), safeSqlTextLite(t)})
        if (!forms.contains(f)) forms << f;
    return forms;
}

// ---- Display formats ------------------------------------------------------------------------

namespace {

bool decimalsOk(int d) { return d >= 0 && d <= 6; }

// 3 gives ".000", and 0 gives an empty string.
QString decimalsPart(int d) {
    return d == 0 ? QString() : QStringLiteral(".") + QString(d, QLatin1Char('0'));
}

}  // namespace

QString moneyDisplayFormat(int d) {
    // Example for two decimals: "￥,0.00;-￥,0.00", a positive and a negative section with grouped
    // thousands. Decimals outside 0..6 give an empty format, which formatFloat renders through
    // numText.
    if (!decimalsOk(d)) return QString();
    const QString f = QStringLiteral(",0") + decimalsPart(d);
    return QStringLiteral("￥") + f + QStringLiteral(";-￥") + f;
}

QString moneySummaryFormat(int d) {
    if (!decimalsOk(d)) return QString();
    const QString f = QStringLiteral("#") + decimalsPart(d);
    return f + QStringLiteral(";-") + f;
}

QString qtyDisplayFormat(int d) {
    if (!decimalsOk(d)) return QString();
    // With no decimals the pattern has no '0', so formatFloat writes nothing at all for a zero
    // quantity. With two decimals it is "#0.00;-#.00".
    if (d == 0) return QStringLiteral("#;-#");
    return QStringLiteral("#0") + decimalsPart(d) + QStringLiteral(";-#") + decimalsPart(d);
}

QString moneyBandSummaryFormat(int d) {
    // Six decimals keep a leading 0 in the positive section only.
    if (d == 6) return QStringLiteral("#0.000000;-#.000000");
    return moneySummaryFormat(d);
}

QString formatFloat(const QString& format, double value) {
    // Formats by up to two ';'-separated sections, positive then negative. In a section '0' forces
    // a digit, '#' allows one, ',' turns on thousands grouping and '.' starts the decimals. Text
    // before and after the pattern is kept as prefix and suffix, and a section with no pattern
    // characters is returned as is.
    if (format.isEmpty()) return numText(value);
    const QStringList sections = format.split(QLatin1Char(';'));
    QString sec = sections.value(0);
    // A negative value uses the second section, which carries its own sign. With only one section
    // a '-' is prepended instead.
    bool useNegSection = value < 0 && sections.size() > 1;
    if (useNegSection) sec = sections.at(1);
    // Parse the digit pattern: the span from the first to the last of "0#,.".
    qsizetype first = -1, lastPos = -1;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0) first = i;
            lastPos = i;
        }
    }
    if (first < 0) return sec;
    const QString prefix = sec.left(first);
    const QString suffix = sec.mid(lastPos + 1);
    const QString pat = sec.mid(first, lastPos - first + 1);
    const qsizetype pt = pat.indexOf(QLatin1Char('.'));
    const QString intPat = pt < 0 ? pat : pat.left(pt);
    const QString fracPat = pt < 0 ? QString() : pat.mid(pt + 1);
    const bool grouping = intPat.contains(QLatin1Char(','));
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int minFrac = int(fracPat.count(QLatin1Char('0')));
    const int maxFrac = int(fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#')));

    // Rounds the magnitude to as many decimals as the pattern allows, so the sign comes only from
    // the sections.
    const double rounded = roundHalfAway(std::fabs(value), maxFrac);
    QString digits = QString::fromStdString(shortestFixed(rounded));
    const qsizetype dp = digits.indexOf(QLatin1Char('.'));
    QString ip = dp < 0 ? digits : digits.left(dp);
    QString fp = dp < 0 ? QString() : digits.mid(dp + 1);
    // A zero integer part is dropped, then padded back up to minInt zeros: 0.5 renders as ".50"
    // under "#.00" and as "0.50" under "0.00".
    if (ip == QLatin1String("0")) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    while (fp.size() < minFrac) fp.append(QLatin1Char('0'));
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    if (grouping && ip.size() > 3) {
        // Example: "1234567" gets commas inserted at 4, then at 1, giving "1,234,567".
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, QLatin1Char(','));
    }
    QString body = ip;
    if (!fp.isEmpty()) body += QLatin1Char('.') + fp;
    // A negative value that rounds to zero is treated as not negative.
    const bool isNeg = value < 0 && rounded != 0.0;
    QString out = prefix + body + suffix;
    if (isNeg && !useNegSection) out.prepend(QLatin1Char('-'));
    if (!isNeg && useNegSection) out = sections.value(0).left(first) + body + suffix;
    return out;
}

namespace {

void applyEdit(QWidget* edit, int decimals, const QString& format) {
    // Sets up a numeric editor for decimals places. A spin box gets the decimals and a symmetric
    // range; a line edit gets a length limit, a validator and a reformat when editing finishes.
    // Both get the displayFormat, decimals and maxLength properties, and a line edit's current
    // figure is reformatted at once.
    if (!edit || !decimalsOk(decimals)) return;
    const int maxLen = decimals + 13;
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(edit)) {
        spin->setDecimals(decimals);
        // decimals + 13 characters: the sign, the point and the decimals leave the integer digits.
        const int intDigits = qMax(1, maxLen - decimals - (decimals > 0 ? 1 : 0) - 1);
        const double limit = std::pow(10.0, intDigits) - std::pow(10.0, -decimals);
        spin->setRange(-limit, limit);
    } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setMaxLength(maxLen);
        setNumberValidator(line, decimals);
        // A typed figure is shown as the program shows one it filled in ("200" → "200.00").
        if (!line->property("formatsOnFinish").toBool()) {
            line->setProperty("formatsOnFinish", true);
            QObject::connect(line, &QLineEdit::editingFinished, line, [line] {
                bool ok = false;
                const double x = line->text().trimmed().toDouble(&ok);
                const int d = line->property("decimals").toInt();
                if (ok && std::isfinite(x) && !line->text().trimmed().isEmpty())
                    line->setText(QString::number(roundHalfAway(x, d), 'f', d));
            });
        }
    }
    edit->setProperty("displayFormat", format);
    edit->setProperty("decimals", decimals);
    edit->setProperty("maxLength", maxLen);
    // A figure already in the field is shown in the format from now on ("5" → "5.00").
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        bool ok = false;
        const double x = line->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(x)) line->setText(QString::number(roundHalfAway(x, decimals), 'f', decimals));
    }
}

void applyColumn(QObject* column, int decimals, const QString& format, bool editor) {
    if (!column || !decimalsOk(decimals)) return;
    column->setProperty("displayFormat", format);
    column->setProperty("decimals", decimals);
    // Only columns pass editor as true; summaries get the format and the decimals only.
    if (editor) column->setProperty("editorKind", QStringLiteral("currency"));
}

}  // namespace

// Money uses G.cs_xsws decimals and quantities use G.cs_cbjs. Among the band variants, only the
// money band summary differs, and only at six decimals.
void setMoneyEditFormat(QWidget* edit) { applyEdit(edit, G.cs_xsws, moneyDisplayFormat(G.cs_xsws)); }
void setQtyEditFormat(QWidget* edit) { applyEdit(edit, G.cs_cbjs, qtyDisplayFormat(G.cs_cbjs)); }
void setMoneyColumnFormat(QObject* c) { applyColumn(c, G.cs_xsws, moneyDisplayFormat(G.cs_xsws), true); }
void setQtyColumnFormat(QObject* c) { applyColumn(c, G.cs_cbjs, qtyDisplayFormat(G.cs_cbjs), true); }
void setMoneySummaryFormat(QObject* f) { applyColumn(f, G.cs_xsws, moneySummaryFormat(G.cs_xsws), false); }
void setQtySummaryFormat(QObject* f) { applyColumn(f, G.cs_cbjs, qtyDisplayFormat(G.cs_cbjs), false); }
void setMoneyBandColumnFormat(QObject* c) { setMoneyColumnFormat(c); }
void setMoneyBandSummaryFormat(QObject* f) { applyColumn(f, G.cs_xsws, moneyBandSummaryFormat(G.cs_xsws), false); }
void setQtyBandColumnFormat(QObject* c) { setQtyColumnFormat(c); }
void setQtyBandSummaryFormat(QObject* f) { setQtySummaryFormat(f); }

int columnSize(const QString& table, const QString& column) {
    static QHash<QString, int> sizes;  // the schema of an account set does not change while it runs
    const QString key = table.toLower() + QLatin1Char('.') + column.toLower();
    if (const auto it = sizes.constFind(key); it != sizes.cend()) return *it;
    const QString type =
        onServer() ? getSqlValue(QStringLiteral("select case when character_maximum_length is null then data_type else "
                                                "'varchar('||character_maximum_length||')' end from "
                                                "information_schema.columns where table_schema=current_schema() and "
                                                "table_name=lower(:t) and column_name=lower(:c)"),
                                 {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
                   : getSqlValue(QStringLiteral("select type from pragma_table_info(:t) where lower(name)=lower(:c)"),
                                 {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}});
    static const QRegularExpression sized(QStringLiteral("^\\s*n?(var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sized.match(type);
    const int size = m.hasMatch() ? m.captured(2).toInt() : 0;
    // An empty type (no such column) is not cached, so it is looked up again next time. Keys are
    // lower-cased, so the cache ignores case.
    if (!type.isEmpty()) sizes.insert(key, size);
    return size;
}

QString fitToColumn(const QString& table, const QString& column, const QString& text) {
    return fitToSize(text, columnSize(table, column));
}

QString fitToSize(const QString& text, int size) {
    // size counts UTF-16 units, and a size of 0 or less means no limit. Example: size 3 over "ab"
    // followed by a surrogate pair finds a high surrogate at unit 2, so only "ab" is kept.
    if (size <= 0 || text.size() <= size) return text;
    // Never half of a character outside the basic plane.
    return text.left(text.at(size - 1).isHighSurrogate() ? size - 1 : size);
}
