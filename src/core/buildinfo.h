#pragma once
#include <QStringList>

// Facts the build fills in, in a file it generates, so a change recompiles one file.

// The program's version, as the project's version gives it ("1.0.0").
const char* programVersion();

// The entries a program folder gets from what the program ships (readme.htm, report, 模板文件, …):
// every entry of the source tree's resources/folder.
QStringList shippedResourceNames();
