#pragma once
#include <QString>

// Where an installed program finds what it ships and keeps the books.
//
// An installed program runs from <prefix>/bin with its resources in <prefix>/share/velmar-jxc; it keeps
// each user's program folder in $XDG_DATA_HOME/velmar-jxc (normally ~/.local/share/velmar-jxc). A program
// run from its build folder has the resources beside it and uses that folder.

// <prefix>/share/velmar-jxc when the executable runs from such a prefix; empty otherwise.
QString installedResourcesDir(const QString& executableDir);

// The folder the shipped resources are copied from: the installed resources, else the executable's folder.
QString shippedResourcesDir(const QString& executableDir);

// The program folder without --home: $XDG_DATA_HOME/velmar-jxc for an installed program (a relative or
// empty XDG_DATA_HOME means ~/.local/share, as the XDG rules say), else the executable's folder.
QString defaultProgramDir(const QString& executableDir);

// Creates a missing program folder readable and writable by its owner only. An existing folder is left
// as it is. Returns whether the folder exists afterwards.
bool prepareProgramDir(const QString& dir);
