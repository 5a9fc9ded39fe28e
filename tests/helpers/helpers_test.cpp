/*
 * Tests for the shared helpers in two groups. The first needs no database: rounding and number
 * text, capital-character amounts, pinyin initials, SQL-character replacement and display format
 * texts. The second runs on the account set that AppFixture prepares: document and code numbering,
 * default partners and prices, combo filling, edit formats, partner running balances, and
 * spreading a payment difference over a document's lines. The database tests write rows with
 * execSql and read results back as text through value, count or a query. roundByText is a separate
 * reference that roundHalfAway is compared against, bit for bit, over random values.
 */
#include "core/helpers.h"
#include "core/numberedit.h"
#include "books/balances.h"
#include "schema/ledgerrows.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <random>

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One case: the input text and the text expected back, both as UTF-8, turned into QString only at
// the check.
struct Text2 {
    const char* in;
    const char* out;
};

}  // namespace

// ---- Pure text helpers ----------------------------------------------------------------------

TEST(Rounding, HalfAwayFromZeroOnTheDecimalValue) {
    // Each case gives a value, its decimals, the nudge passed as roundHalfAway's third argument,
    // and the exact double expected.
    struct Case {
        double v;
        int d;
        double nudge;
        double want;
    } cases[] = {
        {2.675, 2, 0, 2.68},   {-2.675, 2, 0, -2.68}, {1.005, 2, 0, 1.01},    {0.125, 2, 0, 0.13},
        {2.5, 0, 0, 3},        {-2.5, 0, 0, -3},      {6.666666, 2, 0, 6.67}, {100.0 / 15, 2, 0, 6.67},
        {0.49999999, 0, 0, 0}, {9.9995, 3, 0, 10.0}, {6.4995, 3, 0.0005, 6.5}, {-0.0004, 3, 0, 0},
        {1234567.891, 6, 0, 1234567.891},
    };
    // EXPECT_EQ on doubles asks for the exact value. 2.675 and 1.005 are held in binary just below
    // their halves, yet they are expected to round up, because the rule works on the decimal value
    // and not on the binary one.
    for (const Case& c : cases) EXPECT_EQ(roundHalfAway(c.v, c.d, c.nudge), c.want) << c.v << " at " << c.d;
    // -0.0004 at 3 decimals becomes zero. EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is
    // checked on its own.
    EXPECT_FALSE(std::signbit(roundHalfAway(-0.0004, 3)));
    // The next line shows that numText writes the full shortest round-trip text. roundStored is
    // what turns 0.1 + 0.2 into a value whose text is "0.3".
    EXPECT_EQ(numText(roundStored(0.1 + 0.2)), "0.3");
    EXPECT_EQ(numText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(numText(50.0), "50");
    EXPECT_EQ(numText(-0.5), "-0.5");
    // numText writes fixed notation and no exponent, even for 1e-7.
    EXPECT_EQ(numText(1e-7), "0.0000001");
}

// The rule by its text, digit by digit: the value's shortest text, cut to the decimals, half away from zero.
double roundByText(double v, int d) {
    // Under IEEE addition, -0.0 + 0.0 gives +0.0, so the sign handling below never meets a
    // negative zero.
    v += 0.0;  // as the helper adds its nudge: -0 becomes 0
    char buf[512];
    // With chars_format::fixed and no precision, to_chars writes the shortest text that reads back
    // as v. 512 bytes hold any double in that form; the longest is the smallest subnormal, at
    // about 326 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // The sign is taken off, so the digits below are rounded as a magnitude; this is what makes
    // the rule half away from zero.
    const bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    const size_t point = s.find('.');
    // A value with no point, or with no more than d decimals, is already at its decimals and comes
    // back unchanged.
    if (point == std::string::npos || s.size() - point - 1 <= size_t(d)) return v;
    // The integer digits are joined with the first d decimals, leaving out the point: "2.675" at d
    // = 2 gives "267".
    std::string digits = s.substr(0, point) + s.substr(point + 1, d);
    // Only the first dropped digit decides. For "2.675" it is '5', so "267" becomes "268"; the
    // digits after it are never looked at.
    if (s[point + 1 + d] >= '5') {
        int i = int(digits.size()) - 1;
        // A carry turns trailing nines into zeros. For 9.9995 at 3 decimals, "9999" becomes
        // "0000", and since every digit was a nine, a "1" goes in front, giving "10000", which is
        // read as 10.000.
        for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
        if (i < 0) digits.insert(0, "1");
        else ++digits[i];
    }
    // The point goes back d digits from the right. With d = 0 the text ends in a bare point, such
    // as "3.", which strtod still reads.
    const std::string text = digits.substr(0, digits.size() - d) + "." + digits.substr(digits.size() - d);
    const double out = std::strtod(text.c_str(), nullptr);
    // The sign comes back only on a non-zero result, so -0.0004 at 3 decimals gives +0, just as
    // roundHalfAway must.
    return out == 0.0 ? 0.0 : neg ? -out : out;  // no negative zero
}

// Values that are already at their decimals (most running balances of a ledger) take a quicker road; it
// must give what the text rule gives, to the bit: sums and products of amounts as a ledger makes them, and
// arbitrary values of every magnitude, at 0 to 6 decimals.
TEST(Rounding, QuickRoadGivesTheTextRule) {
    // The fixed seed gives the same 200000 values on every run, so any failure repeats.
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<long long> units(-99999999, 99999999);
    std::uniform_real_distribution<double> any(-1, 1);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        // The decimals cycle through 0 to 6 and the value shapes through 5 kinds. Since 7 and 5
        // share no factor, every shape meets every decimal count within 35 rounds.
        const int d = i % 7;
        const double p = std::pow(10.0, d);
        double v;
        switch (i % 5) {
        // An integer over 10^d already has d decimals as text: 12345 / 100 is 123.45.
        case 0: v = double(units(rng)) / p; break;                                         // at its decimals
        // Adding two such values can leave a binary tail in the shortest text, as 0.1 + 0.2 does.
        case 1: v = double(units(rng)) / p + double(units(rng) % 1000) / p; break;         // a running sum
        case 2: v = (double(units(rng) % 100000) / 100) * double(units(rng) % 1000); break;  // price × quantity
        // The result lies in [-1, 1), scaled by a power of ten from 10^-6 to 10^13.
        case 3: v = any(rng) * std::pow(10.0, int(rng() % 20) - 6); break;                  // any magnitude
        // The value is exactly half-way at d + 1 decimals in decimal: at d = 1, (7 + 0.5) / 10 is
        // 0.75.
        default: v = (double(units(rng)) + 0.5) / p; break;                                 // half-way cases
        }
        const double want = roundByText(v, d), got = roundHalfAway(v, d);
        // The sign bit is compared before the value, since ASSERT_EQ counts -0 and 0 as equal.
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << v << " at " << d;
        ASSERT_EQ(got, want) << v << " at " << d;
        ++checked;
    }
    // ASSERT ends the test at the first mismatch, so a count of 200000 shows that every value was
    // checked.
    EXPECT_EQ(checked, 200000);
}

// The cents come from the digits of the text. Decimals past the second are cut, not rounded:
// "12.345" keeps 4 fen. A leading minus adds the negative word, and ".00" gives empty text. Any
// text that is not a number, such as a letter, a second point, nothing at all or a lone minus,
// also gives empty text.
TEST(MoneyToChinese, CapitalsFromTheTextItself) {
    const Text2 cases[] = {
        {"100.00", "壹佰元整"},
        {"100.50", "壹佰元伍角"},
        {".50", "伍角"},
        {"10005.00", "壹万零伍元整"},
        {".00", ""},
        {"1234.50", "壹仟贰佰叁拾肆元伍角"},
        {"-20.00", "负贰拾元整"},
        {"1000000.00", "壹佰万元整"},
        // the cents come from the digits, not from value x 100 in binary
        {"0.29", "贰角玖分"},
        {"1.13", "壹元壹角叁分"},
        {"4.35", "肆元叁角伍分"},
        {"100000000.00", "壹亿元整"},
        {"120000300.00", "壹亿贰仟万零叁佰元整"},
        {"100010000.00", "壹亿零壹万元整"},
        {"1001.01", "壹仟零壹元零壹分"},
        {"100.5", "壹佰元伍角"},
        {"100.", "壹佰元整"},
        {"100", "壹佰元整"},
        {"12.345", "壹拾贰元叁角肆分"},
        {"12a.00", ""},
        {"1.2.3", ""},
        {"", ""},
        {"-", ""},
    };
    // The input is printed with any failure, so the failing case is named.
    for (const Text2& c : cases)
        EXPECT_EQ(moneyToChinese(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Letters and digits come through in upper case. As the cases show, a minus sign or a space also
// drops the character after it. A character with no GBK letter, or outside GBK, adds nothing, and
// the walk then goes on with the next character.
TEST(Pyjm, InitialsOfTheGbkWalk) {
    const Text2 cases[] = {
        {"红色", "HS"},
        {"A-1", "A"},          // the minus sign swallows the 1
        {"iPhone 5", "IPHONE"},  // the space swallows the 5
        {"abc123", "ABC123"},
        {"默认类别", "MRLB"},
        {"优惠商品", "YHSP"},
        {"阿", "A"},  // first level-1 character
        {"座", "Z"},  // last level-1 character
        {"亍", "C"},  // level 2
        {"丌", "J"},  // level 2
        {"A-", "A"},  // a lone last byte is not read past the end
        {"-", ""},
        {"", ""},
        {"😀B", "B"},  // outside GBK: no letter, the walk stays on character boundaries
    };
    // Each input is printed with its failure.
    for (const Text2& c : cases) EXPECT_EQ(getPyjm(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // getGbInitial takes the two bytes of one GBK character, lead byte first. A pair that maps to
    // no letter, as in the last check, gives empty text.
    EXPECT_EQ(getGbInitial(0xB0, 0xA1), "A");
    EXPECT_EQ(getGbInitial(0xD7, 0xF9), "Z");
    EXPECT_EQ(getGbInitial(0xA1, 0xA1), "");  // a full-width space
}

// Each case gives the input, the safeSqlText result and the safeSqlTextLite result.
TEST(SafeSqlText, ReplacesSqlSignificantCharacters) {
    struct Case {
        const char* in;
        const char* full;
        const char* lite;
    } cases[] = {
        {"O'Brien (A)", "O‘Brien （A）", "O‘Brien (A)"},
        {"a.b,c?", "a．b，c？", "a．b，c？"},
        {"$5%!&", "￥5％！＆", "￥5％！＆"},
        {"x^y`z", "xyz", "xyz"},
        {"\"q\"", "“q“", "“q“"},
        {"a-b/c+d", "a－b／c＋d", "a-b/c+d"},
        {"#*", "#*", "#*"},
        {"~@", "～＠", "～＠"},
        {"普通文字", "普通文字", "普通文字"},
    };
    // Both forms replace the quote, dot, comma, question mark, $, %, !, &, ~ and @, and drop ^ and
    // `. Only the full form also replaces brackets, minus, slash and plus. # and * pass in both,
    // as does text with no such characters.
    for (const auto& c : cases) {
        EXPECT_EQ(safeSqlText(QString::fromUtf8(c.in)), QString::fromUtf8(c.full)) << c.in;
        EXPECT_EQ(safeSqlTextLite(QString::fromUtf8(c.in)), QString::fromUtf8(c.lite)) << c.in;
    }
}

TEST(DisplayFormats, TextsByDecimals) {
    // Decimals outside 0 to 6 give empty text, as the checks for 7 and -1 show. Money display
    // texts carry the currency sign and grouping. Summary texts start with # and so have no
    // leading zero.
    EXPECT_EQ(moneyDisplayFormat(0), "￥,0;-￥,0");
    EXPECT_EQ(moneyDisplayFormat(2), "￥,0.00;-￥,0.00");
    EXPECT_EQ(moneySummaryFormat(0), "#;-#");
    EXPECT_EQ(moneySummaryFormat(3), "#.000;-#.000");
    EXPECT_EQ(qtyDisplayFormat(0), "#;-#");
    // At 1 or more decimals the quantity text keeps a leading 0 in its positive section ("#0.0")
    // but not in its negative one ("-#.0").
    EXPECT_EQ(qtyDisplayFormat(1), "#0.0;-#.0");
    EXPECT_EQ(qtyDisplayFormat(6), "#0.000000;-#.000000");
    EXPECT_EQ(moneyBandSummaryFormat(6), "#0.000000;-#.000000");
    EXPECT_EQ(moneyBandSummaryFormat(2), "#.00;-#.00");
    EXPECT_EQ(moneyDisplayFormat(7), "");
    EXPECT_EQ(qtyDisplayFormat(-1), "");

    // Each case gives a format text, a value and the text formatFloat must give.
    struct Case {
        const char* fmt;
        double v;
        const char* out;
    } cases[] = {
        {"￥,0.00;-￥,0.00", 1234.5, "￥1,234.50"},
        {"￥,0.00;-￥,0.00", -1234567.005, "-￥1,234,567.01"},
        {"￥,0;-￥,0", 999.5, "￥1,000"},
        {"#.00;-#.00", 0.5, ".50"},
        {"#0.00;-#.00", -0.5, "-.50"},
        {"#0.00;-#.00", 0.5, "0.50"},
        {"#;-#", 12.4, "12"},
        {"#0.0;-#.0", 2.25, "2.3"},
    };
    // The section is picked by sign, and rounding is half away from zero: -1234567.005 gives
    // ...567.01, 999.5 at 0 decimals gives ￥1,000, and 2.25 gives 2.3. A "#" before the point
    // drops a zero integer part (".50"), while "#0" keeps it ("0.50").
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.fmt), c.v), QString::fromUtf8(c.out)) << c.fmt << " " << c.v;
}

// ---- Helpers over the account set ------------------------------------------------------------

class HelpersDb : public AppFixture {};

// The clock is set to 7 milliseconds past the hour, and every expected number ends in "007". Each
// expected number reads as the prefix, then the date as yymmdd, then a serial that starts at
// 10001, then those three digits. The next serial is one more than the highest stored serial of
// the same prefix and day, read from numbers of the usual length.
TEST_F(HelpersDb, DocumentNumbers) {
    setNow(QDateTime(QDate(2014, 3, 1), QTime(9, 0, 0, 7)));
    const QString t = QStringLiteral("jxc_jhd"), c = QStringLiteral("gl_djh");
    struct Case {
        QStringList stored;
        const char* want;
    } cases[] = {
        {{}, "CJ1403011000100" "7"},
        {{"CJ14030110007123"}, "CJ140301100080" "07"},
        {{"CJ1403011000712"}, "CJ140301100010" "07"},                        // only one of another length
        {{"CJ14030110007123", "CJ140301999"}, "CJ14030110008007"},             // the odd one does not win
        {{"CJ14030199999123"}, "CJ140301100000007"},                           // the serial grows a digit
        {{"CJ14030199999123", "CJ140301100000456"}, "CJ140301100001007"},      // and is compared as a number
        {{"CJ14022810050123", "CT14030110070123"}, "CJ14030110001007"},        // other day, other prefix
    };
    // The table is emptied before each case, so only that case's stored numbers count.
    for (const Case& k : cases) {
        execSql(QStringLiteral("delete from jxc_jhd"));
        for (const QString& n : k.stored)
            execSql(QStringLiteral("insert into jxc_jhd (gl_djh) values (:n)"), {{QStringLiteral("n"), n}});
        // The failure message lists the stored numbers of the case.
        EXPECT_EQ(getNewDjh(t, c, QStringLiteral("CJ")), QString::fromLatin1(k.want)) << k.stored.join(',').toStdString();
    }
    execSql(QStringLiteral("delete from jxc_jhd"));
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh) values ('CJ26031510003001')"));
    // A date given as yyyy-MM-dd text uses that day. The stored serial 10003 leads to 10004.
    EXPECT_EQ(getNewDjhForDate(t, c, QStringLiteral("CJ"), QStringLiteral("2026-03-15")), "CJ26031510004007");
    // The QDate form gives a different day, with no number stored for it, so the serial starts
    // again at 10001.
    EXPECT_EQ(getNewDjhForDate(t, c, QStringLiteral("CJ"), QDate(2026, 3, 16)), "CJ26031610001007");
    // A five-digit serial makes a 16-character number: 2 + 6 + 5 + 3.
    EXPECT_EQ(getNewDjh(t, c, QStringLiteral("CJ")).size(), 16);
    // Date text that cannot be read throws DbError instead of giving a number.
    EXPECT_THROW(getNewDjhForDate(t, c, QStringLiteral("CJ"), QStringLiteral("15/03/2026x")), DbError);
}

// getNewSn returns one more than the largest code that reads as an integer, or 100001 when there
// is none. The codes are compared as numbers, so 1000000 beats 999999. Empty codes and codes with
// letters are skipped.
TEST_F(HelpersDb, SerialCodesCompareAsIntegers) {
    execSql(QStringLiteral("create table t_codes (id integer primary key, sn varchar(8))"));
    struct Case {
        QStringList stored;
        const char* want;
    } cases[] = {
        {{}, "100001"},
        {{"100009", "100002"}, "100010"},
        {{"999999", "1000000"}, "1000001"},
        {{"100005", "ABC"}, "100006"},  // a hand-typed code is no serial
        {{"", "100003"}, "100004"},
    };
    for (const Case& k : cases) {
        execSql(QStringLiteral("delete from t_codes"));
        for (const QString& s : k.stored)
            execSql(QStringLiteral("insert into t_codes (sn) values (:s)"), {{QStringLiteral("s"), s}});
        EXPECT_EQ(getNewSn(QStringLiteral("t_codes"), QStringLiteral("sn")), QString::fromLatin1(k.want));
    }
    // The same rule is checked on the database that connectZtDb opens.
    connectZtDb();
    EXPECT_EQ(getNewZtSn(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn")), "100002");
}

// A goods code is the class id followed by a zero-padded serial, 8 digits in all; class 54 starts
// at 54000001.
TEST_F(HelpersDb, GoodsCodes) {
    auto addGoods = [](const QString& sn, int cid) {
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_cid) values (:s,'x',:c)"),
                {{QStringLiteral("s"), sn}, {QStringLiteral("c"), cid}});
    };
    // the discount goods "00000000" is the only goods of class 2: its code counts as 0
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("2")), "20000001");
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("54")), "54000001");
    addGoods(QStringLiteral("20000001"), 2);
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("2")), "20000002");
    addGoods(QStringLiteral("30000009"), 2);
    // Class 3 has no goods, so the rule takes the 8-digit codes that begin with "3". That includes
    // 30000009, which sits in class 2.
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("3")), "30000010");  // no goods in class 3: 8-digit codes from "3"
    addGoods(QStringLiteral("ABC"), 5);
    // The code "ABC" is no number, so class 5 starts at 50000001.
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("5")), "50000001");
    addGoods(QStringLiteral("123456789"), 6);
    // A 9-digit code in the class lifts the next code past 8 digits.
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("6")), "123456790");  // after a 9-digit code, the 9-digit maximum
}

// Classes are inserted with an empty gc_sn. A class under parent 1 gets a 4-character code from
// 1000. A class under another parent gets the parent's code followed by three digits, starting at
// 100.
TEST_F(HelpersDb, GoodsClassCodes) {
    auto addClass = [](int cid, int pid, const QString& name) {
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn) values (:n,:p,:c,'')"),
                {{QStringLiteral("n"), name}, {QStringLiteral("p"), pid}, {QStringLiteral("c"), cid}});
    };
    addClass(3, 1, QStringLiteral("饮料"));
    EXPECT_EQ(getNewGcSn(QStringLiteral("3")), "1001");  // "默认类别" holds 1000
    addClass(4, 2, QStringLiteral("红酒"));
    EXPECT_EQ(getNewGcSn(QStringLiteral("4")), "1000100");  // first child of class 1000

    // The shared QuerySelect has to be opened on the new class's row before finishNewGoodsClass,
    // which fills in that row's code and initials.
    DataQuery* q = F_DataModule->QuerySelect;
    openQuery(q, QStringLiteral("select * from jxc_goodsclass where gc_cid=4"));
    finishNewGoodsClass(q);
    EXPECT_EQ(value("select gc_sn from jxc_goodsclass where gc_cid=4"), "1000100");
    EXPECT_EQ(value("select gc_jm from jxc_goodsclass where gc_cid=4"), "HJ");
    addClass(5, 2, QStringLiteral("白酒"));
    // Once 1000100 is stored, the next sibling gets 1000101.
    EXPECT_EQ(getNewGcSn(QStringLiteral("5")), "1000101");

    openQuery(q, QStringLiteral("select * from jxc_goodsclass where gc_cid=4"));
    // Renaming also recomputes the initials from the new name.
    renameGoodsClass(q, QStringLiteral("葡萄酒"));
    EXPECT_EQ(value("select gc_name || '/' || gc_jm from jxc_goodsclass where gc_cid=4"), "葡萄酒/PTJ");

    execSql(QStringLiteral("update jxc_goodsclass set gc_sn='' where gc_cid=2"));
    // With class 2's code cleared, no 4-character code is left, so top-level numbering starts
    // again at 1000.
    EXPECT_EQ(getNewGcSn(QStringLiteral("3")), "1000");  // no 4-character code left
}

// The account set comes with one default supplier and one default customer, both coded 100001.
TEST_F(HelpersDb, DefaultPartnersAndPrices) {
    EXPECT_EQ(getDefaultGhsSn(), "100001");
    EXPECT_EQ(getDefaultGhsName(), "普通供货商");
    EXPECT_EQ(getDefaultKhSn(), "100001");
    EXPECT_EQ(getDefaultKhName(), "普通客户");
    execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100002','乙',0,0)"));
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100001'"));
    // When the default supplier is forbidden, the first allowed one is used; when all are
    // forbidden, the code is empty.
    EXPECT_EQ(getDefaultGhsSn(), "100002");  // the default one is forbidden: the first allowed one
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1"));
    EXPECT_EQ(getDefaultGhsSn(), "");

    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('100002','甲','1003')"));
    EXPECT_EQ(getKhTypeSn(QStringLiteral("100002")), "1003");
    // A customer that does not exist gets the type code 1000.
    EXPECT_EQ(getKhTypeSn(QStringLiteral("999999")), "1000");
    execSql(QStringLiteral("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('100002','20000001',12.5)"));
    // The stored price comes back as its shortest text.
    EXPECT_EQ(getKhbjPrice(QStringLiteral("100002"), QStringLiteral("20000001")), "12.5");
    // A goods code holding quotes and an or clause finds no price, so the quote does not widen the
    // match.
    EXPECT_EQ(getKhbjPrice(QStringLiteral("100002"), QStringLiteral("x' or '1'='1")), "");
    EXPECT_EQ(getImportFieldId(QStringLiteral("商品编号"), QStringLiteral("jxc_goods")), "g_sn");
}

// Only the rows of the fixture's operator are removed; another operator's row stays.
TEST_F(HelpersDb, ClearTempSpxfOnlyTheOperatorsLines) {
    execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,a_name) values ('1','admin'),('2','admin'),('3','张三')"));
    clearTempSpxf();
    EXPECT_EQ(count("jxc_tempspxf"), 1);
    EXPECT_EQ(value("select a_name from jxc_tempspxf"), "张三");
}

// fillKeyCombo puts the given text first, with key -1, and then one item per table row, each
// keeping its key. An index past the last item gives an empty key.
TEST_F(HelpersDb, CombosKeepTheirKeys) {
    QComboBox combo;
    fillKeyCombo(&combo, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("全部"),
                 QStringLiteral("kt_sn"), QStringLiteral("kt_sn"));
    ASSERT_EQ(combo.count(), 7);
    EXPECT_EQ(combo.itemText(0), "全部");
    EXPECT_EQ(getComboKey(&combo, 0), "-1");
    EXPECT_EQ(combo.itemText(1), "零级(零售客户)");
    EXPECT_EQ(getComboKey(&combo, 2), "1001");
    EXPECT_EQ(getComboKey(&combo, 7), "");

    // With a where clause, the extra text goes last instead of first and still carries key -1.
    fillKeyComboWhere(&combo, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("其他"),
                      QStringLiteral("where kt_sn>'1003'"), QStringLiteral("kt_sn"), QStringLiteral("kt_sn"));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(getComboKey(&combo, 0), "1004");
    EXPECT_EQ(combo.itemText(2), "其他");
    EXPECT_EQ(getComboKey(&combo, 2), "-1");

    // fillCombo puts an empty item before the given first item.
    fillCombo(&combo, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("首项"), QStringLiteral("1"),
              QStringLiteral("id"));
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(combo.itemText(1), "首项");
    EXPECT_EQ(combo.itemText(2), "生产部");
    // fillCxCombo puts the given item first and the empty item after it.
    fillCxCombo(&combo, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("首项"), QStringLiteral("1"),
                QStringLiteral("id"));
    EXPECT_EQ(combo.itemText(0), "首项");
    EXPECT_EQ(combo.itemText(1), "");
    EXPECT_EQ(combo.count(), 6);

    connectZtDb();
    // In this combo the keys are database file names, not codes.
    fillZtKeyCombo(&combo, QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("id"),
                   QStringLiteral("zt_dbname"));
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(getComboKey(&combo, 0), "jxc.mdb");

    // The settlement items and keys for "cg" and "xs" differ only in their second item's text, as
    // the checks show.
    fillJsfsCombo(&combo, QStringLiteral("cg"));
    EXPECT_EQ(combo.itemText(1), "余款记入应付帐");
    EXPECT_EQ(getComboKey(&combo, 1), "2");
    fillJsfsCombo(&combo, QStringLiteral("xs"));
    EXPECT_EQ(combo.itemText(0), "按实付款结算");
    EXPECT_EQ(getComboKey(&combo, 0), "1");
    EXPECT_EQ(combo.itemText(1), "余款记入应收帐");
}

TEST_F(HelpersDb, EditAndColumnFormats) {
    // As the results show, G.cs_xsws sets the money decimals and G.cs_cbjs the quantity decimals.
    G.cs_xsws = 2;
    G.cs_cbjs = 3;
    QDoubleSpinBox spin;
    setMoneyEditFormat(&spin);
    EXPECT_EQ(spin.decimals(), 2);
    EXPECT_EQ(spin.property("displayFormat").toString(), "￥,0.00;-￥,0.00");
    QLineEdit line;
    setQtyEditFormat(&line);
    // The quantity edit is limited to 16 characters.
    EXPECT_EQ(line.maxLength(), 16);
    EXPECT_EQ(line.property("displayFormat").toString(), "#0.000;-#.000");
    QObject column;
    setMoneyColumnFormat(&column);
    EXPECT_EQ(column.property("editorKind").toString(), "currency");
    QObject footer;
    setMoneyBandSummaryFormat(&footer);
    EXPECT_EQ(footer.property("displayFormat").toString(), "#.00;-#.00");
    // A decimals value outside the accepted range leaves the spin box as it was, at 2.
    G.cs_xsws = 9;  // out of range: left as it is
    setMoneyEditFormat(&spin);
    EXPECT_EQ(spin.decimals(), 2);
}

// ---- Partner running balances -----------------------------------------------------------------

class Ljje : public AppFixture {
protected:
    // Each row is inserted with a zero balance, and the newest id is read back through max(id),
    // which assumes no other writer at the same time.
    qint64 add(const QString& partner, const QString& kind, const QString& date, double qc, double yf, double sf) {
        insertLedgerRows({"jxc_ysyfk", "k_ghskh,k_type,k_rq,k_qcje,k_yfje,k_sfje,k_ljje", ":p,:t,:d,:qc,:yf,:sf,0"},
                {{"p", partner}, {"t", kind}, {"d", date}, {"qc", qc}, {"yf", yf}, {"sf", sf}});
        return value("select max(id) from jxc_ysyfk").toLongLong();
    }
    // Reads a row's stored balance as text, so "139.5" and not a binary double is compared.
    QString ljje(qint64 id) { return value(QStringLiteral("select k_ljje from jxc_ysyfk where id=%1").arg(id)); }
};

// The balance adds k_qcje and k_yfje and subtracts k_sfje, row by row in date then id order. b and
// d both fall on 03-05 and give 50 and then 70, a gives 170, and c gives 170 - 30.5 = 139.5.
TEST_F(Ljje, RunningBalanceInDateThenIdOrder) {
    const QString p = QStringLiteral("100001"), g = QStringLiteral("ghs");
    const qint64 a = add(p, g, "2026-03-10", 100, 0, 0);
    const qint64 b = add(p, g, "2026-03-05", 0, 50, 0);
    const qint64 c = add(p, g, "2026-03-12", 0, 0, 30.5);
    const qint64 d = add(p, g, "2026-03-05", 0, 20, 0);
    const qint64 other = add(p, QStringLiteral("kh"), "2026-03-01", 0, 7, 0);  // same code, the other account
    updateLjje(p, g, "");
    EXPECT_EQ(ljje(b), "50");
    EXPECT_EQ(ljje(d), "70");
    EXPECT_EQ(ljje(a), "170");
    EXPECT_EQ(ljje(c), "139.5");
    // A row with the same code but the "kh" kind belongs to the other account and is left at 0.
    EXPECT_EQ(ljje(other), "0");
    // The last balance is copied onto the supplier as ghs_lwje.
    EXPECT_EQ(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), "139.5");

    // With id "0" and 2026-03-06, the balance is that of b and d, 70.
    EXPECT_EQ(getLjje(p, g, "0", "2026-03-06"), "70");
    // With an empty id, c on 2026-03-12 itself is counted, giving 139.5.
    EXPECT_EQ(getLjje(p, g, "", "2026-03-12"), "139.5");
    // With an id, the balance is that of the row just before it in date then id order on that
    // date.
    EXPECT_EQ(getLjje(p, g, QString::number(d), "2026-03-05"), "50");  // the row before d
    EXPECT_EQ(getLjje(p, g, QString::number(b), "2026-03-05"), "0");
    EXPECT_EQ(getLjje(p, g, "0", "2026-03-01"), "0");

    // From a date on: the rows before it keep what they hold.
    execSql(QStringLiteral("update jxc_ysyfk set k_ljje=999 where id=:id"), {{"id", b}});
    execSql(QStringLiteral("update jxc_ysyfk set k_qcje=200 where id=:id"), {{"id", a}});
    // Rows before 2026-03-10 keep their stored values, b's 999 among them. The new run starts from
    // d's stored 70: a gives 70 + 200 = 270, and c gives 270 - 30.5 = 239.5.
    updateLjje(p, g, "2026-03-10");
    EXPECT_EQ(ljje(b), "999");
    EXPECT_EQ(ljje(a), "270");
    EXPECT_EQ(ljje(c), "239.5");
    EXPECT_EQ(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), "239.5");

    // The "kh" account runs on its own: 7, copied to kh_lwje.
    updateLjje(p, QStringLiteral("kh"), "2026-03-01");
    EXPECT_EQ(ljje(other), "7");
    EXPECT_EQ(value("select kh_lwje from jxc_khxx where kh_sn='100001'"), "7");
    // No row from the date on: the balance before it is mirrored.
    updateLjje(p, g, "2026-04-01");
    EXPECT_EQ(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), "239.5");
}

// ---- Balancing a document total ----------------------------------------------------------------

class ZeroLine : public AppFixture {
protected:
    // A fixed document number that every line and header row is written under.
    const QString djh = QStringLiteral("CJ26031510001123");
    // Runs the query with :d bound to djh and collects the first column of each row as text. It
    // then closes the shared QuerySelect, which other helpers reuse.
    QStringList column(const QString& sql) {
        QStringList out;
        openSelect(sql, {{"d", djh}});
        for (F_DataModule->QuerySelect->first(); !F_DataModule->QuerySelect->eof(); F_DataModule->QuerySelect->next())
            out << F_DataModule->QuerySelect->asString(F_DataModule->QuerySelect->fieldNames().first());
        F_DataModule->QuerySelect->close();
        return out;
    }
};

TEST_F(ZeroLine, SpreadOverTheLines) {
    // With cs_xsjgts at "0", the difference is spread over the lines.
    G.settings["cs_xsjgts"] = "0";
    struct Case {
        std::vector<std::pair<double, double>> lines;
        double payable, paid;
        QStringList amounts, prices;
        const char* header;
    } cases[] = {
        {{{2, 50}, {3, 30}, {4, 20}}, 100, 97, {"49", "29", "19"}, {"24.5", "9.667", "4.75"}, "97"},
        {{{1, 50}, {1, 45}, {1, 5}}, 100, 70, {"40", "35", "5"}, {"40", "35", "5"}, "80"},  // 5 < share: kept
        {{{3, 5}, {1, 3}, {1, 2}}, 10, 9, {"4.667", "2.667", "1.667"}, {"1.556", "2.667", "1.667"}, "9.001"},
        {{{1, 50}, {0, 10}}, 50, 52, {"52", "10"}, {"52", "10"}, "62"},  // paid more: the line rises
    };
    // In every case, the header's payable and paid both become the sum of the new line amounts,
    // and each price is that amount over its quantity at 3 decimals. Case 1: 3 off over 3 lines
    // takes 1 each, and 29 / 3 gives 9.667. Case 3: 1 off gives 0.333 per line, so the sum is
    // 9.001 and not 9.
    for (const Case& c : cases) {
        execSql("delete from jxc_jhsp");
        execSql("delete from jxc_jhd");
        execSql("insert into jxc_jhd (gl_djh,j_yfje,j_sfje) values (:d,0,0)", {{"d", djh}});
        int n = 0;
        for (const auto& [q, z] : c.lines)
            execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_zje,jh_dj,a_name) values (:d,:g,:q,:z,:p,'admin')",
                    {{"d", djh}, {"g", QString::number(++n)}, {"q", q}, {"z", z}, {"p", q ? z / q : z}});
        addZeroLine("cg", djh, c.payable, c.paid);
        EXPECT_EQ(column("select jh_zje from jxc_jhsp where gl_djh=:d order by id"), c.amounts) << c.paid;
        EXPECT_EQ(column("select jh_dj from jxc_jhsp where gl_djh=:d order by id"), c.prices) << c.paid;
        EXPECT_EQ(value("select j_yfje from jxc_jhd"), c.header);
        EXPECT_EQ(value("select j_sfje from jxc_jhd"), c.header);
    }
}

// The gift line keeps its 30, and the 10 off is split over the other two lines: 60 to 55, 40 to 35
// (price 35 / 2 = 17.5). The header is 55 + 35 + 30 = 120.
TEST_F(ZeroLine, SalesSpreadLeavesGiftsAlone) {
    G.settings["cs_xsjgts"] = "0";
    execSql("insert into jxc_lsxsd (gl_djh,ls_yfje,ls_sfje) values (:d,0,0)", {{"d", djh}});
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje,ls_dj,t_zp) values "
            "(:d,'1',1,60,60,''),(:d,'2',2,40,20,''),(:d,'3',1,30,30,'(赠品)')",
            {{"d", djh}});
    addZeroLine("xs", djh, 130, 120);
    EXPECT_EQ(column("select ls_zje from jxc_lsxssp where gl_djh=:d order by id"), QStringList({"55", "35", "30"}));
    EXPECT_EQ(column("select ls_dj from jxc_lsxssp where gl_djh=:d order by id"), QStringList({"55", "17.5", "30"}));
    EXPECT_EQ(value("select ls_yfje from jxc_lsxsd"), "120");
    EXPECT_EQ(value("select ls_sfje from jxc_lsxsd"), "120");
}

TEST_F(ZeroLine, DiscountLineOrNothing) {
    // With "1", one discount line is added instead: goods 00000000, quantity and price 0, and
    // amount paid minus payable, -2.5.
    G.settings["cs_xsjgts"] = "1";
    addZeroLine("cg", djh, 100, 97.5);
    EXPECT_EQ(value("select g_sn || '/' || jh_sl || '/' || jh_dj || '/' || jh_zje || '/' || a_name from jxc_jhsp"),
              "00000000/0.0/0.0/-2.5/admin");
    // On the sales side the line carries the +2 and a ls_dzl of 1.0.
    addZeroLine("xs", djh, 10, 12);
    EXPECT_EQ(value("select g_sn || '/' || ls_zje || '/' || ls_dzl || '/' || t_zp from jxc_lsxssp"), "00000000/2.0/1.0/");
    // With "2", no line is added: the count stays at 1.
    G.settings["cs_xsjgts"] = "2";
    addZeroLine("cg", djh, 100, 90);
    EXPECT_EQ(count("jxc_jhsp"), 1);
    G.settings["cs_xsjgts"] = "0";
    addZeroLine("cg", "no-such-document", 100, 90);  // no lines: nothing happens
    EXPECT_EQ(count("jxc_jhsp"), 1);
}

// A comma is a thousands grouping or nothing: "1,2" is never read as 12. Empty text is no number.
TEST(NumberFields, CommasGroupThousandsOrTheTextIsRefused) {
    struct Case {
        const char* text;
        bool reads;
        double value;
    } cases[] = {
        {"1,234.5", true, 1234.5}, {"1,234,567", true, 1234567}, {"-12,345", true, -12345}, {"￥1,000", true, 1000},
        {"1234", true, 1234},      {"1,2", false, 0},            {"12,34", false, 0},     {"1,2345", false, 0},
        {",123", false, 0},        {"1,234,56", false, 0},       {"", false, 0},          {"abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // v starts at -1, and its value is checked only when the text is accepted.
        double v = -1;
        EXPECT_EQ(readNumber(QString::fromUtf8(c.text), &v), c.reads);
        if (c.reads) EXPECT_EQ(v, c.value);
    }
    // What the books would read from such a field: never another number.
    EXPECT_TRUE(std::isnan(fieldNumber("1,2")));
    EXPECT_EQ(fieldNumber("1,234.5"), 1234.5);
    // While typing, a grouping on its way is not refused, a wrong one is.
    ensureApp();
    QLineEdit e;
    setNumberValidator(&e);
    const auto* val = e.validator();
    // pos is set to the end of the text, as it would be while typing. "1," and "1,23" could still
    // become a full group, while "1,2345" has a group of four and can never be valid.
    for (const auto& [text, state] : {std::pair{"1,", QValidator::Intermediate}, std::pair{"1,23", QValidator::Intermediate},
                                      std::pair{"1,234", QValidator::Acceptable}, std::pair{"1,2345", QValidator::Invalid}}) {
        QString t = QString::fromLatin1(text);
        int pos = t.size();
        EXPECT_EQ(val->validate(t, pos), state) << text;
    }
}
