// Linked into every test program that opens windows: what the program
// remembers for the user (its configuration) and what it throws away (the
// trash) go to folders of the test's own, never the real user's. A test
// that needs other folders sets them before it first uses them.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

void useOwnUserFolders()
{
    static QTemporaryDir config;
    static QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useOwnUserFolders)
