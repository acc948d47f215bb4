// Symbolic links in the data folder that lead out of it, to files elsewhere
// or to nothing, under every command that writes: the program reads through
// them, but what it writes lands in the data folder, and nothing outside it
// changes.

#include "datetext.h"
#include "durability_support.h"
#include "mainwindow.h"
#include "stamp.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace windowtest;

namespace {

const QString kStamp = QStringLiteral("46000.5");
// A date the user's settings read, so that the list sorts without a box.
QByteArray outsideDate()
{
    return datetext::dateTimeText(stamp::fromDateAndTime(QDate(2020, 1, 1), QTime(8, 0)), DateSettings::fromSystem()).toUtf8();
}

QByteArray outsideSettings()
{
    return "[Dream]\nTitle=Outside\nDate=" + outsideDate() + "\n";
}

const QByteArray kOutsideText = "outside text";
const QString kFirst = QStringLiteral("1 - Обычный сон");

// Where each of the record's two files leads: a file of its own in the data
// folder, or a link to a name in the outside folder.
struct Layout
{
    QString settingsLink; // empty: a regular settings file
    QString textLink;     // empty: a regular text file
};

// What a command does, typed by the user.
using Command = std::function<void(MainWindow &, ModalWatcher &)>;

void retype(const QString &text)
{
    pressKey(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

void editAndSave(MainWindow &, ModalWatcher &)
{
    pressKey(Qt::Key_F2);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    typeText(QStringLiteral(" and more"));
    pressKey(Qt::Key_F2);
}

void retitle(MainWindow &, ModalWatcher &watcher)
{
    watcher.answer([](QWidget *) {
        retype(QStringLiteral("Changed"));
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_F4);
}

void deleteRecord(MainWindow &, ModalWatcher &watcher)
{
    watcher.answer(QMessageBox::Yes);
    pressKey(Qt::Key_F8);
}

void add(MainWindow &window, ModalWatcher &watcher)
{
    watcher.answer([](QWidget *) { pressKey(Qt::Key_Return); });
    pressKey(Qt::Key_F1);
    (void)reactivate(window);
    typeText(QStringLiteral("a new dream"));
    pressKey(Qt::Key_F2);
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(Command)

class LinksOutOfTheJournal : public QObject
{
    Q_OBJECT

private slots:
    void nothingOutsideChanges_data();
    void nothingOutsideChanges();
};

void LinksOutOfTheJournal::nothingOutsideChanges_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<Command>("command");
    // The record's files afterwards, as regular files in the data folder;
    // a null array: the file is gone.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("text");

    const QByteArray ownSettings = settingsFile(QStringLiteral("Own"), kFirst, QStringLiteral("2021-03-04"));
    // The record had no awareness yet and gets the first option.
    const QByteArray retitled =
        "[Dream]\r\nTitle=Changed\r\nDate=" + outsideDate() + "\r\nPerception=" + kFirst.toUtf8() + "\r\n";

    QTest::newRow("F2, text elsewhere") << Layout{{}, QStringLiteral("text.txt")} << Command(editAndSave)
                                        << ownSettings << kOutsideText + " and more";
    QTest::newRow("F2, text link to nothing") << Layout{{}, QStringLiteral("missing.txt")} << Command(editAndSave)
                                              << ownSettings << QByteArray(" and more");
    QTest::newRow("F4, settings elsewhere") << Layout{QStringLiteral("settings.ini"), {}} << Command(retitle)
                                            << retitled << QByteArray("own text");
    // The date stays "?", as it was.
    QTest::newRow("F4, settings link to nothing")
        << Layout{QStringLiteral("missing.ini"), {}} << Command(retitle)
        << settingsFile({{QStringLiteral("Title"), QStringLiteral("Changed")}, {QStringLiteral("Perception"), kFirst}})
        << QByteArray("own text");
    QTest::newRow("F8, both elsewhere") << Layout{QStringLiteral("settings.ini"), QStringLiteral("text.txt")}
                                        << Command(deleteRecord) << QByteArray() << QByteArray();
    QTest::newRow("F1 beside links") << Layout{QStringLiteral("settings.ini"), QStringLiteral("missing.txt")}
                                     << Command(add) << QByteArray("link") << QByteArray("link");
}

void LinksOutOfTheJournal::nothingOutsideChanges()
{
    QFETCH(Layout, layout);
    QFETCH(Command, command);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, text);

    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    for (const auto &[name, bytes] : {std::pair(QStringLiteral("settings.ini"), outsideSettings()),
                                      std::pair(QStringLiteral("text.txt"), kOutsideText)}) {
        QFile file(outside.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    ProgramFolder folder;
    const QString ini = folder.dataPath() + kStamp + QStringLiteral(".ini");
    const QString txt = folder.dataPath() + kStamp + QStringLiteral(".txt");
    const auto place = [&outside](const QString &path, const QString &link, const QByteArray &own) {
        if (link.isEmpty()) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(own) == own.size();
        }
        return QFile::link(outside.filePath(link), path);
    };
    QVERIFY(place(ini, layout.settingsLink, settingsFile(QStringLiteral("Own"), kFirst, QStringLiteral("2021-03-04"))));
    QVERIFY(place(txt, layout.textLink, QByteArray("own text")));
    const durability::Snapshot before = durability::snapshot(outside.path(), durability::Detail::Everything);

    ModalWatcher watcher;
    {
        const auto window = openWindow(folder);
        QVERIFY(window);
        command(*window, watcher);
        QTRY_COMPARE(watcher.pendingAnswers(), 0);
        QVERIFY(!window->isEditing());
    }
    QCOMPARE(watcher.problems(), QString());

    const QStringList changed =
        durability::differences(before, durability::snapshot(outside.path(), durability::Detail::Everything));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));

    if (settings == "link") {
        // The links stay as they were; the new record is files of its own.
        QVERIFY(QFileInfo(ini).isSymLink() && QFileInfo(txt).isSymLink());
        const QStringList names = folder.dataFiles();
        QCOMPARE(names.size(), 4);
        for (const QString &name : names) {
            if (!name.startsWith(kStamp + u'.'))
                QVERIFY2(isRegularFile(folder.dataPath() + name), qPrintable(name));
        }
        return;
    }
    for (const auto &[path, bytes] : {std::pair(ini, settings), std::pair(txt, text)}) {
        if (bytes.isNull()) {
            QVERIFY2(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path), qPrintable(path));
            continue;
        }
        QVERIFY2(isRegularFile(path), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
    const QStringList names = folder.dataFiles();
    QCOMPARE(names.size(), settings.isNull() ? 0 : 2);
}

QTEST_MAIN(LinksOutOfTheJournal)
#include "durability_links.moc"
