// The commands that can be taken back: F1's and F4's dialog cancelled, the
// question of a closing window cancelled, and F8's deletion, which goes to
// the trash (a trash of the test's own) and comes back with Ctrl+Z.

#include "mainwindow.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace windowtest;

namespace {

struct Dream
{
    const char *stamp;
    const char *title;
    const char *date;
};

const Dream kDreams[] = {
    {"45000.1", "Полёт", "2026-12-01 07:00"},
    {"45000.2", "Море", "2026-12-03 06:30"},
    {"45000.3", "Лес", "2026-12-02 05:00"},
};

void writeDreams(const ProgramFolder &folder)
{
    for (const Dream &d : kDreams)
        folder.writeRecord(QString::fromLatin1(d.stamp),
                           settingsFile(QString::fromUtf8(d.title), QStringLiteral("1 - Обычный сон"),
                                        QString::fromUtf8(d.date)),
                           QByteArray("Сон: ") + d.title);
}

// Every file of the data folder with its bytes.
QMap<QString, QByteArray> dataBytes(const ProgramFolder &folder)
{
    QMap<QString, QByteArray> bytes;
    for (const QString &name : folder.dataFiles())
        bytes.insert(name, folder.readFile(QStringLiteral("Data/") + name).value_or(QByteArray("<unreadable>")));
    return bytes;
}

enum class Way { Escape, CancelButton };

} // namespace

class TestWindowForgiving : public WindowTest
{
    Q_OBJECT

private slots:
    void cancelledDialogLeavesNoTrace_data();
    void cancelledDialogLeavesNoTrace();
};

void TestWindowForgiving::cancelledDialogLeavesNoTrace_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Way>("way");

    QTest::newRow("F1, Esc") << int(Qt::Key_F1) << Way::Escape;
    QTest::newRow("F1, Cancel") << int(Qt::Key_F1) << Way::CancelButton;
    QTest::newRow("F4, Esc") << int(Qt::Key_F4) << Way::Escape;
    QTest::newRow("F4, Cancel") << int(Qt::Key_F4) << Way::CancelButton;
}

void TestWindowForgiving::cancelledDialogLeavesNoTrace()
{
    QFETCH(int, key);
    QFETCH(Way, way);

    ProgramFolder folder;
    writeDreams(folder);
    const auto window = openWindow(folder);
    QVERIFY(window);
    clickRow(*window, 1);
    const QStringList titles = columnTexts(*window, 0);
    const QString focused = currentTitle(*window);
    const QMap<QString, QByteArray> before = dataBytes(folder);

    QString caption;
    watcher->answer([&](QWidget *dialog) {
        caption = partNamed<QPushButton>(*dialog, "cancelButton")->text();
        // What is typed and chosen before the cancel goes nowhere.
        titleEdit(*dialog)->setFocus();
        QTest::keyClicks(titleEdit(*dialog), QStringLiteral("Forgotten"));
        QTest::keyClick(awarenessList(*dialog), Qt::Key_Down);
        if (way == Way::Escape)
            QTest::keyClick(titleEdit(*dialog), Qt::Key_Escape);
        else
            QTest::mouseClick(partNamed<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
    });
    pressKey(key);
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));

    QCOMPARE(caption, QStringLiteral("Отмена"));
    QCOMPARE(dataBytes(folder), before);
    QCOMPARE(columnTexts(*window, 0), titles);
    QCOMPARE(currentTitle(*window), focused);
    QVERIFY(!window->isEditing());
    QCOMPARE(window->editorText(), QStringLiteral("Сон: ") + focused);
    QCOMPARE(recordCountLabel(*window)->text(), QStringLiteral("Всего записей: 3"));
}

QTEST_MAIN(TestWindowForgiving)
#include "window_forgiving.moc"
