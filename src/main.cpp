#include "mainwindow/cliinfo.h"
#include "mainwindow/cmdline.h"
#include "mainwindow/cmdrestore.h"
#include "mainwindow/startup.h"

int main(int argc, char** argv) {
    // --help and --version print and end, before anything needs a display.
    if (const auto rc = runInfoOption(argc, argv)) return *rc;
    // A command (backup, check) runs without any window and ends the process.
    if (const auto rc = runRestoreCommand(argc, argv)) return *rc;
    if (const auto rc = runCommandLine(argc, argv)) return *rc;
    return runApplication(argc, argv);
}
