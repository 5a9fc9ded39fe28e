// Raw bytes as an .xlsx file: the zip container and everything in it.
#include "core/dberror.h"
#include "core/xlsxread.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WorkbookLimits limits;
    limits.maxPartBytes = 64 * 1024 * 1024;
    limits.maxCells = 2'000'000;
    try {
        const WorkbookData wb = readXlsxBuffer(QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                               QStringLiteral("fuzz.xlsx"), limits);
        for (const WorkbookSheet& s : wb.sheets) (void)s.columnCount();
    } catch (const DbError&) {
    }
    return 0;
}
