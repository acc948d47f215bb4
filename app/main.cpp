#include "mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanta"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANTA_VERSION));
    // The program's own texts are Russian; Qt's few texts (a text box's
    // context menu) follow them when Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvanta.svg")));
    // The journal lives beside the program, whatever the current folder.
    MainWindow window(QCoreApplication::applicationDirPath() + u'/');
    window.show();
    return app.exec();
}
