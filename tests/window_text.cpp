// The text pane in view mode: the focused record's text and its character
// count follow clicks and arrow keys.

#include "datetext.h"
#include "mainwindow.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace windowtest;

namespace {

// The count line as the label must show it, leading space included; charsPanel(13) ends in 13.
QString charsPanel(int count)
{
    return QStringLiteral(" Символов в тексте: ") + QString::number(count);
}

} // namespace

class TestWindowText : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shownText_data();
    void shownText();
    void arrowKeysWalkTheList();
    void unreadableTextSaysWhy_data();
    void unreadableTextSaysWhy();
};

void TestWindowText::initTestCase()
{
    // Every fixture writes its dates as yyyy-MM-dd, so the whole class relies on that short date
    // format.
    QVERIFY2(DateSettings::fromSystem().shortDateFormat == u"yyyy-MM-dd",
             "run with LANG=C LC_ALL=C, as the test's CMake settings do");
}

void TestWindowText::shownText_data()
{
    // Each row gives the second record's text file bytes, or nullopt for no file, with the text
    // and count the window must show for it.
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("one line") << std::optional(QByteArrayLiteral("abc")) << QStringLiteral("abc") << 3;
    // Each line break counts as two characters, whatever its form in the file, while the pane
    // shows one \n: ab, a break and cd give 2 + 2 + 2 = 6.
    QTest::newRow("CR LF") << std::optional(QByteArrayLiteral("ab\r\ncd")) << QStringLiteral("ab\ncd") << 6;
    QTest::newRow("lone LF") << std::optional(QByteArrayLiteral("ab\ncd")) << QStringLiteral("ab\ncd") << 6;
    QTest::newRow("lone CR") << std::optional(QByteArrayLiteral("ab\rcd")) << QStringLiteral("ab\ncd") << 6;
    // Two breaks count 4, so a, two breaks and b give 6.
    QTest::newRow("blank line") << std::optional(QByteArrayLiteral("a\r\n\r\nb")) << QStringLiteral("a\n\nb") << 6;
    QTest::newRow("ends with a line break") << std::optional(QByteArrayLiteral("ab\r\n")) << QStringLiteral("ab\n")
                                            << 4;
    // Three letters count 3, though they take six bytes in UTF-8.
    QTest::newRow("Cyrillic counts characters, not bytes")
        << std::optional(QByteArrayLiteral("Сон")) << QStringLiteral("Сон") << 3;
    // Bytes that are not valid UTF-8 must give the same word and count as the row above.
    QTest::newRow("Windows-1251") << std::optional(QByteArrayLiteral("\xd1\xee\xed")) << QStringLiteral("Сон") << 3;
    // The NUL byte stays one character, shown as U+2400, so five bytes count five.
    QTest::newRow("NUL shows as a mark") << std::optional(QByteArray("ab\0cd", 5)) << QStringLiteral("ab\u2400cd")
                                         << 5;
    // An empty file and a missing one both leave the pane empty with a count of 0.
    QTest::newRow("empty file") << std::optional(QByteArray()) << QString() << 0;
    // Never the previous record's text under this one's title.
    QTest::newRow("no text file") << std::optional<QByteArray>() << QString() << 0;
}

void TestWindowText::shownText()
{
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QString, text);
    QFETCH(int, count);

    ProgramFolder folder;
    // Прежний текст is 7 + 1 + 5 = 13 characters. This record must be focused on opening and sit
    // at row 0, with the other record at row 1.
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Первый"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2024-05-06 07:08:09")),
                       QByteArrayLiteral("Прежний текст"));
    folder.writeRecord(QStringLiteral("45000.2"),
                       settingsFile(QStringLiteral("Второй"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2024-05-05")),
                       file);
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(currentTitle(*w), QStringLiteral("Первый"));
    QCOMPARE(w->editorText(), QStringLiteral("Прежний текст"));
    QCOMPARE(characterCountLabel(*w)->text(), charsPanel(13));

    // The same record is reached by click and by Down, and left by Up; each move must change the
    // pane and the count with the focus.
    clickRow(*w, 1);
    QCOMPARE(currentTitle(*w), QStringLiteral("Второй"));
    QCOMPARE(w->editorText(), text);
    QCOMPARE(characterCountLabel(*w)->text(), charsPanel(count));

    pressKey(Qt::Key_Up);
    QCOMPARE(currentTitle(*w), QStringLiteral("Первый"));
    QCOMPARE(w->editorText(), QStringLiteral("Прежний текст"));
    QCOMPARE(characterCountLabel(*w)->text(), charsPanel(13));

    pressKey(Qt::Key_Down);
    QCOMPARE(currentTitle(*w), QStringLiteral("Второй"));
    QCOMPARE(w->editorText(), text);
    QCOMPARE(characterCountLabel(*w)->text(), charsPanel(count));

    // Showing is not editing, and reading writes nothing.
    QVERIFY(!w->isEditing());
    QVERIFY(textPane(*w)->isReadOnly());
    // The text file must still hold exactly what the fixture wrote, or still be absent. The data
    // folder holds two .ini files plus the .txt files that exist: 4 with a text file, 3 without.
    QCOMPARE(folder.readFile(QStringLiteral("Data/45000.2.txt")), file);
    QCOMPARE(folder.dataFiles().size(), file ? 4 : 3);
}

void TestWindowText::arrowKeysWalkTheList()
{
    ProgramFolder folder;
    // Dates run 2024-01-20, 19, 18 for i 0 to 2, and the records are expected in that order, top
    // to bottom.
    const QString titles[] = {QStringLiteral("Утро"), QStringLiteral("День"), QStringLiteral("Вечер")};
    // The third text is empty, so writeRecord writes an empty .txt file rather than none.
    const QString texts[] = {QStringLiteral("Рассвет"), QStringLiteral("Полдень\r\nЖара"), QString()};
    for (int i = 0; i < 3; ++i) {
        folder.writeRecord(QStringLiteral("4500%1").arg(i),
                           settingsFile(titles[i], QStringLiteral("2 - Яркий сон"),
                                        QStringLiteral("2024-01-%1").arg(20 - i)),
                           texts[i].toUtf8());
    }
    auto w = openWindow(folder);
    QVERIFY(w);

    const auto shown = [&w] { return QStringList{currentTitle(*w), w->editorText(), characterCountLabel(*w)->text()}; };
    const QStringList first = {titles[0], QStringLiteral("Рассвет"), charsPanel(7)};
    // Полдень 7 + a break counted as 2 + Жара 4 = 13.
    const QStringList second = {titles[1], QStringLiteral("Полдень\nЖара"), charsPanel(13)};
    const QStringList third = {titles[2], QString(), charsPanel(0)};
    QCOMPARE(shown(), first);
    pressKey(Qt::Key_Down);
    QCOMPARE(shown(), second);
    pressKey(Qt::Key_Down);
    QCOMPARE(shown(), third);
    // Down on the last row stays there and changes nothing.
    pressKey(Qt::Key_Down);
    QCOMPARE(shown(), third);
    // Home and End jump to the ends and load those records as well.
    pressKey(Qt::Key_Home);
    QCOMPARE(shown(), first);
    pressKey(Qt::Key_End);
    QCOMPARE(shown(), third);
    pressKey(Qt::Key_Up);
    QCOMPARE(shown(), second);
}

// Ways the second record's .txt path can fail to be read, each made on disk by the switch in the
// test.
enum class Unreadable { Folder, Fifo, TooLarge, NoAccess };
Q_DECLARE_METATYPE(Unreadable)

void TestWindowText::unreadableTextSaysWhy_data()
{
    QTest::addColumn<Unreadable>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder") << Unreadable::Folder << QStringLiteral("Текст не прочитан: это не файл");
    QTest::newRow("a FIFO") << Unreadable::Fifo << QStringLiteral("Текст не прочитан: это не файл");
    // The pane stays empty and the count label carries the reason instead of a count.
    QTest::newRow("over 16 MiB") << Unreadable::TooLarge << QStringLiteral("Текст не прочитан: файл больше 16 МБ");
    QTest::newRow("no access") << Unreadable::NoAccess << QStringLiteral("Текст не прочитан: нет доступа");
}

void TestWindowText::unreadableTextSaysWhy()
{
    QFETCH(Unreadable, kind);
    QFETCH(QString, why);
    // Root is not held back by the mode that chmod sets, so this row could not fail.
    if (kind == Unreadable::NoAccess && ::geteuid() == 0)
        QSKIP("root reads every file");

    ProgramFolder folder;
    folder.writeRecord(QStringLiteral("45000.1"),
                       settingsFile(QStringLiteral("Первый"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2024-05-06")),
                       QByteArrayLiteral("Прежний текст"));
    // No text file is written, so the switch can put something else at its path.
    folder.writeRecord(QStringLiteral("45000.2"),
                       settingsFile(QStringLiteral("Второй"), QStringLiteral("1 - Обычный сон"),
                                    QStringLiteral("2024-05-05")),
                       std::nullopt);
    const QString text = folder.dataPath() + QStringLiteral("45000.2.txt");
    const QByteArray native = QFile::encodeName(text);
    switch (kind) {
    case Unreadable::Folder:
        QVERIFY(QDir().mkdir(text));
        break;
    case Unreadable::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case Unreadable::TooLarge: {
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past 16 MiB: 16777217 bytes, the smallest size over the limit.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
        break;
    }
    case Unreadable::NoAccess:
        // A readable file first, then mode 0, so only the permissions stand in the way.
        folder.writeFile(QStringLiteral("Data/45000.2.txt"), "secret");
        QCOMPARE(::chmod(native.constData(), 0), 0);
        break;
    }
    auto w = openWindow(folder);
    QVERIFY(w);
    QCOMPARE(currentTitle(*w), QStringLiteral("Первый"));

    clickRow(*w, 1);
    QCOMPARE(currentTitle(*w), QStringLiteral("Второй"));
    // None of the first record's text may stay in the pane.
    QCOMPARE(w->editorText(), QString());
    QVERIFY(textPane(*w)->isReadOnly());
    QCOMPARE(characterCountLabel(*w)->text(), why);

    // The next text says what it holds again.
    pressKey(Qt::Key_Up);
    // 13 is the first record's count, so the reason must give way to a normal count line.
    QCOMPARE(characterCountLabel(*w)->text(), charsPanel(13));
}

QTEST_MAIN(TestWindowText)
#include "window_text.moc"
