#pragma once

#include <QString>

class QCoreApplication;

// The program's command line: --help, --version and --data FOLDER.
namespace commandline {

// True when the command line asks for --help or --version. Reads argv
// before any application object exists, so that the program can answer
// through a QCoreApplication, which needs no display.
bool answersWithoutWindow(int argc, char *argv[]);

struct Options
{
    QString dataFolder; // empty: the journal's usual place
};

// The options of the command line. --help and --version are answered on
// standard output and end the process with 0; a command line that does not
// read (an unknown option, --data without a folder) is reported on standard
// error and ends the process with 1, as QCommandLineParser does. The
// program's name and version must be set first.
Options parse(const QCoreApplication &app);

} // namespace commandline
