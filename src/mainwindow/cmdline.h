#pragma once
#include <QString>

#include <optional>

struct ServerTarget;

// The commands run without a window, login or instance lock, on the program folder's account set
// (the directory's default one, or --zt CODE):
//   jxc [--home DIR] [--zt CODE] backup FILE   a consistent copy of the account set (a server set's
//                                              made with pg_dump); prints its path
//   jxc [--home DIR] [--zt CODE] check         read-only check of the books; a line per fault
//   jxc [--home DIR] [--zt CODE] recost        the cost recalculation of the maintenance window (safety
//                                              copy first); prints the counts and the total value
// Any failure: the reason on stderr, exit code 1. Returns nothing when the arguments name no command
// (the program then starts as usual).
std::optional<int> runCommandLine(int argc, char** argv);

// Connects to the server once to learn whether it wants a password the password file does not give;
// then asks for it on the terminal (without echo) and keeps it in `target`. Throws when the server
// cannot be reached for another reason.
void askServerPasswordIfNeeded(ServerTarget& target);
