#pragma once
// The template workbooks of the imports, in the folder 模板文件 of the program folder.
#include <QString>

// Opens 模板文件/<file> with the desktop's handler; a missing file, or no program to open it, is said.
// Returns whether it was opened.
bool openImportTemplate(const QString& file);
