#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanta"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvanta"));
    window.show();
    return app.exec();
}
