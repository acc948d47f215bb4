#include "commandline.h"
#include "journalfolder.h"
#include "journalclaim.h"
#include "language.h"
#include "mainwindow.h"
#include "messages.h"
#include "programicon.h"
#include "readymark.h"

#include <QApplication>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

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
        language::installForSystem();
        commandline::parse(core); // answers and ends the process
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("morvanta"));
    language::installForSystem();
    QApplication::setWindowIcon(programicon::icon());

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
        messages::showInformation(
            nullptr, QCoreApplication::translate("Main", "The journal is already open in another Morvanta window."));
        return EXIT_SUCCESS;
    }
    window.show();
    readymark::install(window, *window.records(), claim);
    return app.exec();
}
