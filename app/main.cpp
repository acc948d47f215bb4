#include "mainform.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanta"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvanta.svg")));
    // The journal lives beside the program, whatever the current folder.
    TMainForm window(QCoreApplication::applicationDirPath() + u'/');
    window.show();
    return app.exec();
}
