/*
 * Helpers for the layer tests: locating committed fixtures, packing zip archives in memory with
 * libzip and reading single entries back, assembling the parts of a minimal .xlsx, running
 * poppler's pdftotext and pdfinfo, and cutting files short. minimalXlsx yields a
 * part-name-to-bytes map that zipBytes or writeZip packs, and zipPart reads one entry of a written
 * file. Failures give an empty result or write nothing rather than raising.
 */
#include "layers_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <zip.h>

// Tries the binary's folder, the working folder and the source root derived from this file's own
// path. From each it checks the start and up to seven parents, so a binary in <root>/build/tests
// finds the file two levels up. An empty string means no folder holds it.
QString layersFixture(const QString& name) {
    const QString rel = QStringLiteral("tests/layers/data/") + name;
    for (QString start : {QCoreApplication::applicationDirPath(), QDir::currentPath(),
                          QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..")}) {
        QDir d(start);
        for (int i = 0; i < 8; ++i) {
            if (QFileInfo(d.filePath(rel)).isFile()) return d.filePath(rel);
            if (!d.cdUp()) break;
        }
    }
    return QString();
}

QByteArray zipPart(const QString& path, const QString& part) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    zip_stat_t st;
    const QByteArray name = part.toUtf8();
    // The uncompressed size from zip_stat sizes the buffer. A missing entry or an unknown size
    // leaves the result empty, and a short read clears it.
    if (zip_stat(z, name.constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* f = zip_fopen(z, name.constData(), 0)) {
            out.resize(qsizetype(st.size));
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) out.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

QByteArray zipBytes(const QMap<QString, QByteArray>& parts) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
    // Without this extra reference, zip_close would free the buffer source along with the archive.
    // Keeping it lets the written bytes be read out afterwards, and zip_source_free releases it at
    // the end.
    zip_source_keep(buf);
    QList<QByteArray> keep;  // libzip reads the data at close
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        keep << it.value();
        // The entry source points at the bytes held in keep without copying them (freep 0), and
        // compression happens only at zip_close.
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, it.key().toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    QByteArray out;
    if (zip_source_open(buf) == 0) {
        // Seeking to the end gives the archive size, then the whole buffer is read from the start.
        zip_source_seek(buf, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buf);
        zip_source_seek(buf, 0, SEEK_SET);
        out.resize(size);
        zip_source_read(buf, out.data(), zip_uint64_t(size));
        zip_source_close(buf);
    }
    zip_source_free(buf);
    zip_error_fini(&err);
    return out;
}

void writeZip(const QString& path, const QMap<QString, QByteArray>& parts) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(zipBytes(parts));
}

// Sheet i gets its sheetId, relationship id and part name from i+1: the first sheet is rId1,
// pointing at worksheets/sheet1.xml relative to xl/. Shared strings and styles are added only when
// non-empty, with the ids rIdS and rIdT, which cannot clash with the numbered ids. Each closing
// tag occurs once, so callers can splice in extra entries by text replacement.
QMap<QString, QByteArray> minimalXlsx(const QList<QPair<QString, QByteArray>>& sheets, const QByteArray& sharedStrings,
                                      const QByteArray& styles, bool date1904) {
    QMap<QString, QByteArray> p;
    p["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    p["_rels/.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    QByteArray wb = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (date1904) wb += "<workbookPr date1904=\"1\"/>";
    wb += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        wb += "<sheet name=\"" + sheets[i].first.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        p["xl/worksheets/sheet" + QString::number(i + 1) + ".xml"] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            sheets[i].second + "</worksheet>";
    }
    wb += "</sheets></workbook>";
    if (!sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        p["xl/sharedStrings.xml"] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            sharedStrings + "</sst>";
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
        p["xl/styles.xml"] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            styles + "</styleSheet>";
    }
    rels += "</Relationships>";
    // The workbook and its relationships are stored last because the loop and the optional parts
    // keep appending to them.
    p["xl/workbook.xml"] = wb;
    p["xl/_rels/workbook.xml.rels"] = rels;
    return p;
}

namespace {
QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // A tool that fails to start, runs past 30 seconds or exits non-zero gives an empty string.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

// -layout keeps table cells on one line, and "-" sends the text to standard output.
QString pdfText(const QString& path) { return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}); }

QString pdfInfo(const QString& path) { return runTool(QStringLiteral("pdfinfo"), {path}); }

// Copies at most the given number of bytes from the start; nothing is written if the source cannot
// be opened.
void writeTruncated(const QString& from, const QString& to, qint64 bytes) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return;
    QFile out(to);
    if (out.open(QIODevice::WriteOnly)) out.write(in.read(bytes));
}
