// The XML parts of an .xlsx, zipped here (stored, so the fuzzer works on the XML itself). The input is
// split at the byte 0x01 into: workbook.xml, workbook.xml.rels, sharedStrings.xml, styles.xml, sheet1.xml.
#include "core/dberror.h"
#include "core/xlsxread.h"

#include <QList>
#include <cstdint>
#include <zip.h>

namespace {

QByteArray makeZip(const QList<QPair<const char*, QByteArray>>& parts) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
    // The extra reference keeps the buffer alive through zip_close, which would otherwise free it;
    // the zip_source_free at the end drops that reference.
    zip_source_keep(buf);
    for (const auto& [name, bytes] : parts) {
        // libzip reads these bytes, without a copy, when zip_close writes the archive, so the
        // parts must live until then.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t idx = zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8);
        // Stored, not deflated, so the fuzzer's bytes appear unchanged in the archive; a source
        // that failed to be added stays the caller's to free.
        if (idx >= 0) zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        else zip_source_free(s);
    }
    zip_close(z);
    QByteArray out;
    // The finished archive is read back from the reopened buffer; if it will not open, an empty
    // array is returned and fed to the reader.
    if (zip_source_open(buf) == 0) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> pieces = QByteArray(reinterpret_cast<const char*>(data), int(size)).split('\x01');
    static const char* names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                  "xl/styles.xml", "xl/worksheets/sheet1.xml"};
    QList<QPair<const char*, QByteArray>> parts;
    // For example "A\x01B" gives workbook.xml "A" and its rels "B"; the later parts are left out,
    // and pieces past the fifth are dropped.
    for (int i = 0; i < pieces.size() && i < 5; ++i) parts.append({names[i], pieces[i]});
    const QByteArray zip = makeZip(parts);
    WorkbookLimits limits;
    limits.maxCells = 2'000'000;
    try {
        const WorkbookData wb = readXlsxBuffer(zip, QStringLiteral("fuzz.xlsx"), limits);
        for (const WorkbookSheet& s : wb.sheets) (void)s.columnCount();
    } catch (const DbError&) {
    }
    return 0;
}
