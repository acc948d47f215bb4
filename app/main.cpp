#include "mainform.h"
#include "programicon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanta"));
    // The program's own texts are Russian; Qt's few texts (a text box's
    // context menu) follow them when Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setWindowIcon(programIcon());
    // The journal lives beside the program, whatever the current folder.
    TMainForm window(QCoreApplication::applicationDirPath() + u'/');
    window.show();
    return app.exec();
}
