#include "mainform.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanta"));
    // The program's own texts are Russian; Qt's few texts (a text box's
    // context menu) follow them when Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvanta.svg")));
    // The journal lives beside the program, whatever the current folder.
    TMainForm window(QCoreApplication::applicationDirPath() + u'/');
    window.show();
    return app.exec();
}
