/*
 * Reads the cached results of formula cells from the bytes of an .xls file. CompoundFile opens the
 * compound-file container and extracts one named stream. Biff cuts that stream into records.
 * Walker reads the sheet list from the workbook globals, then walks each sheet's records from the
 * offset that list gives, keeping each formula's stored value and joining a text result that
 * follows in STRING and CONTINUE records. makesText inspects a formula's tokens so that a number
 * cached for a text-making formula is flagged. open must succeed before stream, and the file bytes
 * and extracted stream must outlive the objects that reference them.
 */
#include "core/xlsformulas.h"

#include <QRegularExpression>

#include "core/xlsxread.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

// ---- The compound file (OLE2): just enough to read one stream ----------------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Any value of kEndOfChain - 6 or above is read as a marker rather than a sector number, and the
// loops below stop on it or skip it.
constexpr quint32 kFreeSect = 0xFFFFFFFF;

// Little-endian read that returns 0 for any range past either end of the buffer, so a bad offset
// in a damaged file yields zero instead of an out-of-bounds read; bytes 0x34 0x12 give 0x1234.
quint16 u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) return 0;
    return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8;
}

// Built from two u16 reads, low half first, with the same zero for out-of-range offsets.
quint32 u32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) return 0;
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// Works on the caller's bytes by reference. m_fat and m_miniFat map each sector to the next one in
// its chain. m_dir is the concatenated directory, and m_miniStream is the root entry's stream,
// which holds the small streams.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& f) : m_f(f) {}

    // Rejects input under 512 bytes or without the eight-byte signature. The sector size is 1 <<
    // shift, so shifts 9 to 16 give 512 to 65536 bytes, and the mini sector may not be larger than
    // a sector.
    bool open() {
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_f.size() < 512 || std::memcmp(m_f.constData(), magic, 8) != 0) return false;
        const quint16 shift = u16(m_f, 0x1E), miniShift = u16(m_f, 0x20);
        if (shift < 9 || shift > 16 || miniShift > shift) return false;
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_miniCutoff = u32(m_f, 0x38);
        // The sector allocation table, listed by the header's 109 entries and the chain of further lists.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_f, 0x4C + 4 * i);
            if (s < kEndOfChain - 6) fatSectors << s;
        }
        quint32 difat = u32(m_f, 0x44);
        // Each further list sector holds m_sector / 4 - 1 table-sector numbers, with the next list
        // sector in its last slot, so a 512-byte sector holds 127 numbers. The header's count
        // bounds the walk. Listing more table sectors than the file has sectors ends it, as a
        // looping list would.
        for (quint32 n = u32(m_f, 0x48); n > 0 && difat < kEndOfChain - 6; --n) {
            const qsizetype at = offsetOf(difat);
            if (at < 0) return false;
            const int per = m_sector / 4 - 1;
            for (int i = 0; i < per; ++i) {
                const quint32 s = u32(m_f, at + 4 * i);
                if (s < kEndOfChain - 6) fatSectors << s;
            }
            difat = u32(m_f, at + 4 * per);
            if (fatSectors.size() > sectorCount()) return false;
        }
        for (quint32 s : fatSectors) {
            const qsizetype at = offsetOf(s);
            if (at < 0) return false;
            // Each table sector contributes m_sector / 4 entries, 128 for 512-byte sectors; entry
            // i is the sector that follows sector i.
            for (int i = 0; i < m_sector / 4; ++i) m_fat << u32(m_f, at + 4 * i);
        }
        m_dir = chain(m_fat, u32(m_f, 0x30), m_sector, [&](quint32 s) { return offsetOf(s); });
        // Fewer than 128 bytes cannot hold even the root entry, whose start sector at offset 116
        // is read next.
        if (m_dir.size() < 128) return false;
        // The root entry holds the mini stream; the mini allocation table is a regular chain.
        m_miniStream = chain(m_fat, u32(m_dir, 116), m_sector, [&](quint32 s) { return offsetOf(s); });
        // The mini table is an ordinary chain in the main file. Its 4-byte entries chain the mini
        // sectors inside m_miniStream.
        const QByteArray miniFat = chain(m_fat, u32(m_f, 0x3C), m_sector, [&](quint32 s) { return offsetOf(s); });
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4) m_miniFat << u32(miniFat, i);
        return true;
    }

    // The stream of that name anywhere in the directory; nullopt when there is none.
    std::optional<QByteArray> stream(const QString& name) const {
        // Walks 128-byte directory entries. The name is UTF-16 in the first 64 bytes, its byte
        // length (terminator included) is at 64, and the entry type is at 66. Only type-2 entries
        // with a length of 2 to 64 are compared, and the first case-insensitive match wins.
        for (qsizetype e = 0; e + 128 <= m_dir.size(); e += 128) {
            const int bytes = u16(m_dir, e + 64);
            if (uchar(m_dir[e + 66]) != 2 || bytes < 2 || bytes > 64) continue;
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(m_dir.constData() + e), bytes / 2 - 1);
            if (n.compare(name, Qt::CaseInsensitive) != 0) continue;
            const quint32 start = u32(m_dir, e + 116), size = u32(m_dir, e + 120);
            // Streams smaller than the cutoff live in the mini stream, addressed as s * m_mini
            // within m_miniStream; larger ones are ordinary sector chains. Chains come in whole
            // sectors, so the result is cut to the declared size, and a chain shorter than that
            // gives nullopt.
            QByteArray data = size < m_miniCutoff
                                  ? chain(m_miniFat, start, m_mini,
                                          [&](quint32 s) {
                                              const qsizetype at = qsizetype(s) * m_mini;
                                              return at + m_mini <= m_miniStream.size() ? at : qsizetype(-1);
                                          },
                                          &m_miniStream)
                                  : chain(m_fat, start, m_sector, [&](quint32 s) { return offsetOf(s); });
            if (data.size() < qsizetype(size)) return std::nullopt;
            data.truncate(size);
            return data;
        }
        return std::nullopt;
    }

private:
    qsizetype sectorCount() const { return m_f.size() / m_sector; }
    qsizetype offsetOf(quint32 s) const {
        // Sector s begins one sector past the file start, because the header occupies the first
        // sector-sized block. With 512-byte sectors, sector 0 is at 512 and sector 3 is at 2048.
        // Returns -1 when the whole sector does not fit in the file.
        const qsizetype at = (qsizetype(s) + 1) * m_sector;
        return at + m_sector <= m_f.size() ? at : -1;
    }
    // The bytes of a chain of sectors; stops at the end of the chain, a bad sector or a loop.
    template <class Offset>
    QByteArray chain(const QList<quint32>& table, quint32 s, int size, Offset offset, const QByteArray* from = nullptr) const {
        // Follows table from s, appending whole sectors of size bytes read from m_f, or from the
        // given buffer. It stops at a marker, at a number outside the table, at an offset that
        // offset() rejects, or after table.size() + 1 steps, which bounds a chain that loops back
        // on itself.
        const QByteArray& src = from ? *from : m_f;
        QByteArray out;
        for (qsizetype steps = 0; s < kEndOfChain - 6 && s < quint32(table.size()) && steps <= table.size(); ++steps) {
            const qsizetype at = offset(s);
            if (at < 0) break;
            out.append(src.constData() + at, size);
            s = table[s];
        }
        return out;
    }

    const QByteArray& m_f;
    int m_sector = 512, m_mini = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat, m_miniFat;
    QByteArray m_dir, m_miniStream;
};

// ---- The workbook stream (BIFF5/BIFF8) --------------------------------------------------------

struct Record {
    quint16 id = 0;
    QByteArray data;
};

// Steps through records, each a two-byte id, a two-byte length and that many data bytes. seek sets
// the offset of the next record. next returns false at the end, or when a length runs past the
// stream.
class Biff {
public:
    explicit Biff(const QByteArray& s) : m_s(s) {}
    void seek(qsizetype at) { m_at = at; }
    bool next(Record& r) {
        if (m_at < 0 || m_at + 4 > m_s.size()) return false;
        r.id = u16(m_s, m_at);
        const quint16 len = u16(m_s, m_at + 2);
        if (m_at + 4 + len > m_s.size()) return false;
        r.data = m_s.mid(m_at + 4, len);
        m_at += 4 + len;
        return true;
    }

private:
    const QByteArray& m_s;
    qsizetype m_at = 0;
};

// Turns the error byte of a cached result into the text a sheet shows; a code not listed reads as
// #ERROR!.
QString errorText(int code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

// Characters of a BIFF8 string part: compressed (one byte each) or UTF-16.
QString biff8Chars(const QByteArray& d, qsizetype at, int count, bool wide) {
    // Clamps count to the characters left after at, so a damaged length never reads past the
    // record: 5 wide characters with only 6 bytes left give 3, and a negative remainder gives
    // none.
    const qsizetype avail = (d.size() - at) / (wide ? 2 : 1);
    const qsizetype n = std::max<qsizetype>(0, std::min<qsizetype>(count, avail));
    if (wide) return QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData() + at), n);
    return QString::fromLatin1(d.constData() + at, n);
}

// Whether a formula's parsed expression (its RPN tokens) makes a text: its last operation is a string
// constant, the & operator or a function that returns text. A spreadsheet may store such a formula's
// result as the number 0; the sheet never shows that number. An expression this cannot walk is not
// judged.
bool makesText(const QByteArray& rgce, bool biff8) {
    // Functions whose result is always a text, by their index in the built-in function table.
    static constexpr int textFunctions[] = {13 /*DOLLAR*/,  14 /*FIXED*/,  30 /*REPT*/,  31 /*MID*/,
                                            48 /*TEXT*/,    111 /*CHAR*/,  112 /*LOWER*/, 113 /*UPPER*/,
                                            114 /*PROPER*/, 115 /*LEFT*/,  116 /*RIGHT*/, 118 /*TRIM*/,
                                            119 /*REPLACE*/, 120 /*SUBSTITUTE*/, 130 /*T*/, 336 /*CONCATENATE*/};
    // root and function track the last token that is not a parenthesis or attribute, which in RPN
    // order is the expression's outermost operation.
    int root = -1, function = -1;
    for (qsizetype at = 0; at < rgce.size();) {
        const int ptg = uchar(rgce[at]);
        // Tokens from 0x20 upward repeat in three operand classes. Folding them onto 0x20–0x3F
        // gives one size per kind: 0x41 and 0x61 both become 0x21.
        const int base = ptg >= 0x20 ? (ptg & 0x1F) | 0x20 : ptg;  // operand classes share one size
        qsizetype size = -1;
        int fn = -1;
        if (ptg >= 0x03 && ptg <= 0x16) size = 0;  // operators, parentheses, a missing argument
        else if (ptg == 0x01 || ptg == 0x02) size = biff8 ? 4 : 3;
        else if (ptg == 0x17) {  // a string constant
            // A BIFF8 string constant has a length byte and a flags byte whose low bit means two
            // bytes per character; BIFF5 has the length and single-byte characters. "abc" stored
            // compressed in BIFF8 takes 2 + 3 bytes after the token.
            const int cch = at + 1 < rgce.size() ? uchar(rgce[at + 1]) : 0;
            size = biff8 ? 2 + cch * (at + 2 < rgce.size() && (uchar(rgce[at + 2]) & 1) ? 2 : 1) : 1 + cch;
        } else if (ptg == 0x19) {  // an attribute: CHOOSE carries its jump table
            const int flags = at + 1 < rgce.size() ? uchar(rgce[at + 1]) : 0;
            // With flag 0x04 set, the attribute carries a jump table: a two-byte count and count +
            // 1 two-byte entries after the three fixed bytes, so a count of 2 gives 3 + 6 bytes.
            size = 3 + (flags & 0x04 ? (u16(rgce, at + 2) + 1) * 2 : 0);
        } else if (ptg == 0x1C || ptg == 0x1D) size = 1;
        else if (ptg == 0x1E) size = 2;
        else if (ptg == 0x1F) size = 8;
        else switch (base) {
            case 0x20: size = 7; break;
            // The function number follows the token directly. For 0x22 an argument-count byte
            // comes first, and the top bit of the number is masked off.
            case 0x21: size = 2; fn = u16(rgce, at + 1); break;
            case 0x22: size = 3; fn = u16(rgce, at + 2) & 0x7FFF; break;
            case 0x23: size = biff8 ? 4 : 14; break;
            case 0x24: case 0x2A: case 0x2C: size = biff8 ? 4 : 3; break;
            case 0x25: case 0x2B: case 0x2D: size = biff8 ? 8 : 6; break;
            case 0x26: case 0x27: case 0x28: size = 6; break;
            case 0x29: size = 2; break;
            case 0x39: size = biff8 ? 6 : 24; break;
            case 0x3A: case 0x3C: size = biff8 ? 6 : 17; break;
            case 0x3B: case 0x3D: size = biff8 ? 10 : 20; break;
            // An unknown token has no known size, so the rest of the stream cannot be walked and
            // the formula is not judged.
            default: return false;
            }
        // A token running past the end of the stream also leaves the formula unjudged.
        if (at + 1 + size > rgce.size()) return false;
        if (ptg != 0x15 && ptg != 0x19) {  // parentheses and attributes leave the result as it is
            root = base;
            function = fn;
        }
        at += 1 + size;
    }
    // Example: ="00"&"123" in BIFF8 is string, string, 0x08. The last counted token is 0x08, so
    // the result is text.
    if (root == 0x17 || root == 0x08) return true;
    return (root == 0x21 || root == 0x22) && std::find(std::begin(textFunctions), std::end(textFunctions), function) != std::end(textFunctions);
}

class Walker {
public:
    Walker(const QByteArray& stream, int codepage) : m_s(stream), m_codepage(codepage) {}

    // The first record must be a BOF whose version is 0x0600 (BIFF8) or 0x0500 (BIFF5); any other
    // start gives nullopt.
    std::optional<XlsFormulaSheets> run() {
        Biff b(m_s);
        Record r;
        if (!b.next(r) || r.id != 0x0809 || r.data.size() < 2) return std::nullopt;
        m_biff8 = u16(r.data, 0) == 0x0600;
        if (!m_biff8 && u16(r.data, 0) != 0x0500) return std::nullopt;
        struct Sheet {
            QString name;
            quint32 at;
        };
        QList<Sheet> sheets;
        // The globals run up to their EOF. A codepage record changes how later BIFF5 names and
        // texts decode. Each sheet record gives the stream offset of that sheet's BOF in bytes
        // 0–3, and the name length at byte 6. In BIFF8 a flags byte at 7 precedes the characters;
        // BIFF5 name bytes start at 7.
        while (b.next(r) && r.id != 0x000A) {
            if (r.id == 0x0042 && r.data.size() >= 2) m_codepage = u16(r.data, 0);
            if (r.id != 0x0085 || r.data.size() < 8) continue;
            const int cch = uchar(r.data[6]);
            QString name;
            if (m_biff8) {
                const bool wide = uchar(r.data[7]) & 1;
                name = biff8Chars(r.data, 8, cch, wide);
            } else {
                name = bytesText(r.data.mid(7, cch));
            }
            sheets << Sheet{name, u32(r.data, 0)};
        }
        XlsFormulaSheets out;
        // A sheet that cannot be walked to its EOF fails the whole read, so a caller never gets a
        // partial list.
        for (const Sheet& sh : sheets) {
            XlsFormulaSheet fs;
            fs.name = sh.name;
            if (!readSheet(sh.at, fs.cells)) return std::nullopt;
            out << fs;
        }
        return out;
    }

private:
    // Codepage 936, with or without the 0x8000 bit, decodes as GBK when Qt offers that decoder,
    // and 65001 decodes as UTF-8. Every other codepage, the starting 1252 included, decodes as
    // Latin-1.
    QString bytesText(const QByteArray& b) const {
        if (m_codepage == 936 || m_codepage == 0x8000 + 936) {
            QStringDecoder gbk("GBK");
            if (gbk.isValid()) return gbk.decode(b);
        }
        if (m_codepage == 65001) return QString::fromUtf8(b);
        return QString::fromLatin1(b);
    }

    bool readSheet(quint32 at, QHash<quint64, XlsFormulaCell>& cells) {
        Biff b(m_s);
        b.seek(at);
        Record r;
        if (!b.next(r) || r.id != 0x0809) return false;
        // Only records at depth 1 belong to the sheet; those inside an embedded BOF/EOF pair are
        // skipped. The walk stops when the sheet's own EOF brings depth to 0.
        int depth = 1;  // charts inside a sheet bring their own BOF/EOF
        // A text formula's result is in the STRING record after it, a long one continued in CONTINUE records.
        enum class Wait { None, String, Continue } wait = Wait::None;
        // textCell and textLeft carry a pending text formula between records: the key of the cell
        // awaiting its STRING, and how many characters the CONTINUE records still owe.
        quint64 textCell = 0;
        int textLeft = 0;
        while (depth > 0 && b.next(r)) {
            if (r.id == 0x0809) ++depth;
            else if (r.id == 0x000A) --depth;
            if (depth != 1) continue;
            // A CONTINUE chain ends at the first record of any other kind.
            if (wait == Wait::Continue && r.id != 0x003C) wait = Wait::None;
            if (wait == Wait::String && r.id != 0x0207 && r.id != 0x04BC && r.id != 0x0221) {
                cells[textCell].readable = false;  // only a shared or array formula may come between
                wait = Wait::None;
            }
            // A formula record has the row at 0, the column at 2 and an 8-byte result at 6. When
            // bytes 12–13 are 0xFFFF the result is not a number: byte 6 gives its kind, and a
            // boolean or error code is at byte 8.
            if (r.id == 0x0006 && r.data.size() >= 14) {
                const quint64 key = xlsCellKey(u16(r.data, 0), u16(r.data, 2));
                XlsFormulaCell c;
                if (u16(r.data, 12) == 0xFFFF) {
                    switch (uchar(r.data[6])) {
                    // A text result's characters come in the next STRING record, so the cell is
                    // stored now with empty text and filled in there.
                    case 0: wait = Wait::String; textCell = key; break;
                    case 1: c.text = uchar(r.data[8]) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
                    case 2: c.text = errorText(uchar(r.data[8])); break;
                    case 3: break;  // an empty text
                    default: c.readable = false; break;
                    }
                } else {
                    double v = 0;
                    std::memcpy(&v, r.data.constData() + 6, sizeof v);  // little-endian IEEE double
                    c.text = workbookNumberText(v);
                    // A text formula holding a number (an office suite saves ="00"&"123" as 0): the
                    // sheet shows a text this file does not hold.
                    if (r.data.size() >= 22 && makesText(r.data.mid(22, u16(r.data, 20)), m_biff8)) c.readable = false;
                }
                // insert replaces any earlier entry for the same cell.
                cells.insert(key, c);
            } else if (r.id == 0x0207 && wait == Wait::String) {
                // A STRING record starts with a two-byte character count. BIFF8 follows it with a
                // flags byte and characters from 3; BIFF5 has bytes from 2. Characters that did
                // not fit stay in textLeft: a count of 10000 with 8000 read leaves 2000 for
                // CONTINUE records.
                const int cch = u16(r.data, 0);
                const QString text = m_biff8 ? biff8Chars(r.data, 3, cch, r.data.size() > 2 && (uchar(r.data[2]) & 1))
                                             : bytesText(r.data.mid(2, cch));
                cells[textCell].text = text;
                textLeft = cch - int(text.size());
                wait = textLeft > 0 && m_biff8 ? Wait::Continue : Wait::None;
            } else if (r.id == 0x003C && wait == Wait::Continue && !r.data.isEmpty()) {
                // Each CONTINUE starts with its own flags byte, so one text may switch between
                // one- and two-byte characters. An empty piece also ends the wait, so a damaged
                // count cannot stall it.
                const QString more = biff8Chars(r.data, 1, textLeft, uchar(r.data[0]) & 1);
                cells[textCell].text += more;
                textLeft -= int(more.size());
                if (textLeft <= 0 || more.isEmpty()) wait = Wait::None;
            }
        }
        // A sheet that ends before the awaited STRING arrives leaves that cell unreadable.
        if (wait == Wait::String) cells[textCell].readable = false;
        // A depth above 0 means the stream ended inside the sheet.
        return depth == 0;
    }

    const QByteArray& m_s;
    int m_codepage;
    bool m_biff8 = true;
};

}  // namespace

// Tries the BIFF8 stream name first, then the BIFF5 one. The walk assumes codepage 1252 until the
// workbook names one.
std::optional<XlsFormulaSheets> readXlsFormulaResults(const QByteArray& file) {
    CompoundFile cf(file);
    if (!cf.open()) return std::nullopt;
    std::optional<QByteArray> stream = cf.stream(QStringLiteral("Workbook"));
    if (!stream) stream = cf.stream(QStringLiteral("Book"));
    if (!stream) return std::nullopt;
    return Walker(*stream, 1252).run();
}

// The row number and caption are put into the message text as given.
QString unreadableFormulaMessage(int sheetRow, const QString& caption) {
    return QStringLiteral("第%1行“%2”是公式，无法读取其结果").arg(sheetRow).arg(caption);
}

// Recognises the message by the suffix that unreadableFormulaMessage ends with, so the two
// literals must stay identical. Any other error is replaced by fallback.
QString workbookRefusal(const QString& error, const QString& fallback) {
    return error.endsWith(QStringLiteral("是公式，无法读取其结果")) ? error : fallback;
}

// A noncharacter: no sheet text means it, and it survives the reader's child process and the import's
// in-memory tables.
QString unreadableFormulaMark() { return QString(QChar(0xFDD0)); }

// Cells are compared after trimming. Only the first marked cell names the refusal, but every
// marked cell becomes the placeholder. The column is named by its caption, or by its 1-based
// number when the caption is empty or has the form F plus digits. With captions "Qty" and "F2", a
// mark in row 3's second cell gives a message naming column 2.
QString takeUnreadableCells(QStringList& cells, const QStringList& captions, int sheetRow) {
    QString refusal;
    for (int c = 0; c < cells.size(); ++c) {
        if (cells.at(c).trimmed() != unreadableFormulaMark()) continue;
        if (refusal.isEmpty()) {
            const QString caption = c < captions.size() ? captions.at(c).trimmed() : QString();
            static const QRegularExpression unnamed(QStringLiteral("^F\\d+$"));  // a column without a caption
            refusal = unreadableFormulaMessage(sheetRow, caption.isEmpty() || unnamed.match(caption).hasMatch()
                                                             ? QStringLiteral("第%1列").arg(c + 1)
                                                             : caption);
        }
        cells[c] = QStringLiteral("（公式）");
    }
    return refusal;
}
