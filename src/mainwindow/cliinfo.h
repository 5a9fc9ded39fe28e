#pragma once
#include <QString>
#include <optional>

// "jxc --help" prints the usage and "jxc --version" the version, on stdout, without a window or a
// display; the process then ends with 0. Returns nothing when neither option is given.
std::optional<int> runInfoOption(int argc, char** argv);

// The usage that --help prints (Chinese).
QString usageText();
