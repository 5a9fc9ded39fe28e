#pragma once
#include "core/dberror.h"

// What the operator reads for a failed statement: the engine's own message where it says something
// useful, a plain Chinese sentence where the cause is the disk (full, read-only, failing), since the
// operation was rolled back and the operator needs to know that nothing was changed.
QString operatorText(const DbError& e);
QString operatorText(const QString& engineMessage);

// Set once the account set's file vanished or was replaced under the running program: nothing can be
// saved any more, and the guard offers to close the program.
void markAccountSetGone(bool gone = true);
bool accountSetGone();
