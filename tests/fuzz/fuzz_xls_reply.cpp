// The bytes the .xls reading process sends back, decoded by the program: a child whose memory freexl
// corrupted may send anything.
#include "core/dberror.h"
#include "core/xlsxread.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WorkbookLimits limits;
    limits.maxCells = 2'000'000;
    try {
        const WorkbookData wb = decodeXlsReply(QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                               QStringLiteral("fuzz.xls"), limits);
        for (const WorkbookSheet& s : wb.sheets) (void)s.columnCount();
    } catch (const DbError&) {
    }
    return 0;
}
