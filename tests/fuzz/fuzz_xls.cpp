// Raw bytes as an .xls file (freexl reads from a path, so the bytes go to a scratch file first).
#include "core/dberror.h"
#include "core/xlsxread.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/jxc_fuzz_xls_" + std::to_string(getpid()) + ".xls";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    WorkbookLimits limits;
    limits.maxCells = 2'000'000;
    try {
        const WorkbookData wb = readXlsFile(QString::fromStdString(path), limits);
        for (const WorkbookSheet& s : wb.sheets) (void)s.columnCount();
        (void)xlsSheetNames(QString::fromStdString(path));
    } catch (const DbError&) {
    }
    return 0;
}
