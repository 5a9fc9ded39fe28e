#pragma once
// The template workbooks of the imports, in the folder 模板文件 of the program folder.
#include <QString>

// Opens 模板文件/<file> with the desktop's handler; with no program for it, its folder (and says so);
// a missing file, or a desktop that opens neither, is said with the file's path. Returns whether the
// file itself was opened.
bool openImportTemplate(const QString& file);
