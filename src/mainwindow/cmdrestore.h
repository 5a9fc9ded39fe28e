#pragma once
#include <optional>

// jxc [--home DIR] [--set NAME | --zt CODE] [--force] restore FILE
// Restores an account set (the directory's default one, or the one named or numbered) from FILE after
// the same proof the restore windows make. Exit 0 when restored (the safety copy's path on stdout),
// 1 when refused: the reason on stderr and the books untouched. A file whose books show faults is
// refused unless --force is given. A server set takes a pg_dump file, restored into a new database
// that the set then uses; its old database is kept. Refused while the program runs on the folder. Returns nothing when
// the arguments hold no restore command.
std::optional<int> runRestoreCommand(int argc, char** argv);
