# The workbook readers (.xlsx, .xls and the stored results of an .xls's formulas). The program builds
# them as the library jxcreaders and the fuzz build (tests/fuzz) builds its targets on them: one list,
# so that a file added to the readers is added to both.
set(JXC_READER_SOURCES xlsxread.cpp xlsxread_xls.cpp xlsformulas.cpp workbook.cpp)
list(TRANSFORM JXC_READER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
