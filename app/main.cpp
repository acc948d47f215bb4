#include "commandline.h"
#include "journalfolder.h"
#include "journalclaim.h"
#include "mainwindow.h"
#include "messages.h"
#include "programicon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// The program's own texts are Russian; Qt's few texts (a text box's context
// menu, the command line's help) follow them when Qt's translations are
// installed.
void installQtTexts(QTranslator &texts)
{
    if (texts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&texts);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_UNIX
    // A file size limit must fail a write, which keeps the old file and the
    // edit and says so, rather than end the program with the typed text.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Named before anything else: the per-user folder and --version use it.
    QCoreApplication::setApplicationName(QStringLiteral("Morvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORVANTA_VERSION));
    if (commandline::answersWithoutWindow(argc, argv)) {
        QCoreApplication core(argc, argv);
        QTranslator qtTexts;
        installQtTexts(qtTexts);
        commandline::parse(core); // answers and ends the process
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("morvanta"));
    QTranslator qtTexts;
    installQtTexts(qtTexts);
    QApplication::setWindowIcon(programIcon());

    const commandline::Options options = commandline::parse(app);
    // Whatever the current folder: beside the program, the user's own, or
    // the one asked for.
    const journalfolder::Place journal = journalfolder::find(
        QCoreApplication::applicationDirPath(), options.dataFolder,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (journal.folder.isEmpty()) {
        messages::showError(nullptr, journal.error);
        return EXIT_FAILURE;
    }
    MainWindow window(journal.folder);
    JournalClaim claim(journal.folder, &window);
    if (!claim.claim()) {
        messages::showInformation(nullptr, QStringLiteral("Журнал уже открыт в другом окне Morvanta."));
        return EXIT_SUCCESS;
    }
    window.show();
    return app.exec();
}
