/*
 * Exercises the TPropForm dialog the way a user would. Each test writes or leaves out the list
 * file Perception.txt in a temporary folder, builds the dialog on that folder's path, and checks
 * the offered awareness options, keys, clicks, the date hint and the layout. PropFormTest owns the
 * folder and the URLs the launcher is asked to open. initTestCase routes launcher::setOpener into
 * that list once. init clears the list and deletes the list file before every test run, so no run
 * sees another's file or openings. Helpers in the anonymous namespace read options back from
 * PercList, find the date field and hint by object name, and type text key by key.
 */
#include "dialogs_layout.h"

#include "launcher.h"
#include "propform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Registered so that QTest data columns and QFETCH can carry std::optional<QString>, as
// chosenAwareness_data does for the stored and chosen values.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// kNotFound and kCreateHint are the two lines the dialog is expected to show, in this order, when
// the list cannot be read; tests expect neither to count as an awareness.
const QString kNotFound = QStringLiteral("Список не найден или пуст!");
const QString kCreateHint = QStringLiteral("Нажмите кнопку \"Список\" чтобы создать его.");

// Given to setDateCheck as the hint text; tests compare both the hint label and the date field's
// accessible description against it.
const QString kHint = QStringLiteral("Дата не распознана. Ожидается: 13.12.2026 03:27:44");

// Stands in for the window's date reader: day, month and four-digit year.
bool readable(const QString &text)
{
    // Static, so the pattern is built once; the anchors make the whole text match: "1.2.2026"
    // passes, while "1.2." and empty text fail because the four-digit year is missing.
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    return date.match(text).hasMatch();
}

// Replaces the date field's text as the user does: select all, type.
void typeDate(TPropForm &form, const QString &text)
{
    // Relies on the dialog naming its date field "DateEdit"; the same name is used by enterAccepts
    // through findChild.
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("DateEdit"));
    edit->setFocus();
    edit->selectAll();
    // Deleting a full selection with a key press empties the field as user input rather than
    // through setText, so any handler watching edits sees it; an empty text stops here with the
    // field empty.
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character goes as its own key event with Key_unknown and the character as text, so
    // Cyrillic letters and dots reach the field without any key code mapping.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QLabel *dateHint(const TPropForm &form)
{
    // Returns null when no child is named "DateHint"; dateHintFollowsTheText checks this before
    // using the result.
    return form.findChild<QLabel *>(QStringLiteral("DateHint"));
}

// The list content most tests write; rows 0 to 4 start with the digits 1 to 5, which
// digitKeyPicksOption relies on.
const QStringList kFiveLines = {
    QStringLiteral("1 - Обычный сон"),       QStringLiteral("2 - Яркий сон"),
    QStringLiteral("3 - Смутно осознанный"), QStringLiteral("4 - Осознанный"),
    QStringLiteral("5 - Полный контроль"),
};

// Collects every PercList item text from top to bottom, so the result includes any extra option
// that selectAwareness puts first.
QStringList options(const TPropForm &form)
{
    QStringList out;
    for (int i = 0; i < form.PercList->count(); ++i)
        out.append(form.PercList->item(i)->text());
    return out;
}

} // namespace

// Each slot ending in _data fills the table that its namesake reads with QFETCH; QtTest runs the
// namesake once per row, with init before each run.
class PropFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void offersListLinesInFileOrder();
    void selectAwareness_data();
    void selectAwareness();
    void fallbackOptions_data();
    void fallbackOptions();
    void chosenAwareness_data();
    void chosenAwareness();
    void listFileBytes_data();
    void listFileBytes();

    void focusStartsInTitleAndTabsThroughFields();
    void enterAccepts_data();
    void enterAccepts();
    void escapeKeepsDialogOpen_data();
    void escapeKeepsDialogOpen();
    void closeBoxKeepsValues();
    void digitKeyPicksOption_data();
    void digitKeyPicksOption();
    void selectionCannotBeCleared_data();
    void selectionCannotBeCleared();

    void linkOpensListFile_data();
    void linkOpensListFile();

    void dateHintFollowsTheText_data();
    void dateHintFollowsTheText();
    void dateHintKeepsItsRoom();

    void layoutFitsFont_data();
    void layoutFitsFont();
    void longOptionScrolls();

private:
    // Writes the list file, or leaves it out when bytes is null.
    QString basePathWithList(const QByteArray &bytes);

    // Holds every test's Perception.txt; the folder and its contents are removed when the test
    // object goes away.
    QTemporaryDir dir;
    // URLs handed to the launcher, in call order; linkOpensListFile expects exactly one entry.
    QList<QUrl> opened;
};

void PropFormTest::initTestCase()
{
    // Stops before any dialog is built on a folder that could not be made.
    QVERIFY(dir.isValid());
    // Nothing is ever started for real.
    launcher::setOpener([this](const QUrl &url) { opened.append(url); });
}

void PropFormTest::init()
{
    opened.clear();
    // The result is not checked because the file is often absent; removing it lets a row with null
    // bytes see no file at all.
    QFile::remove(dir.filePath(QStringLiteral("Perception.txt")));
}

QString PropFormTest::basePathWithList(const QByteArray &bytes)
{
    // A null QByteArray writes no file, while QByteArray("") is empty but not null and writes an
    // empty file; fallbackOptions uses both cases.
    if (!bytes.isNull()) {
        QFile file(dir.filePath(QStringLiteral("Perception.txt")));
        // An open failure or a short write aborts the whole run, since every later comparison
        // would otherwise be made against a different file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the list file");
    }
    // Returned with a trailing slash; the dialog is expected to find Perception.txt directly under
    // it, as linkOpensListFile confirms.
    return dir.path() + QLatin1Char('/');
}

void PropFormTest::offersListLinesInFileOrder()
{
    // CR LF between the lines and after the last one; the final break must not add an empty
    // option, so exactly five options are expected.
    TPropForm form(basePathWithList(kFiveLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));
    QCOMPARE(options(form), kFiveLines);

    // The match ignores case, so row 2 is picked; selectedAwareness gives the list's spelling
    // while chosenAwareness keeps the stored one.
    form.selectAwareness(QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ"));
    QCOMPARE(form.PercList->currentRow(), 2);
    QCOMPARE(form.selectedAwareness(), QStringLiteral("3 - Смутно осознанный"));
    // Left as it is, the record keeps the letter case it had.
    QCOMPARE(form.chosenAwareness(), std::optional(QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ")));
}

void PropFormTest::selectAwareness_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("row"); // among the list's lines; -1: offered first, as one more option

    QTest::newRow("same text") << QStringLiteral("2 - Яркий сон") << 1;
    QTest::newRow("Cyrillic in another case") << QStringLiteral("2 - яРКИЙ СОН") << 1;
    // The list's "5 - Lucid" sits at row 5 because the empty line takes row 4.
    QTest::newRow("Latin in another case") << QStringLiteral("5 - lucid") << 5;
    // Rows 2 and 3 both match when case is ignored; the first of them is expected.
    QTest::newRow("first of two equal options") << QStringLiteral("3 - Смутно Осознанный") << 2;
    // A null stored value matches the empty line at row 4 instead of being added as a new option.
    QTest::newRow("the empty option") << QString() << 4;
    QTest::newRow("not among the options") << QStringLiteral("4 - Осознанный") << -1;
    QTest::newRow("a prefix of an option") << QStringLiteral("2 - Яркий") << -1;
    QTest::newRow("an option with more text") << QStringLiteral("1 - Обычный сон!") << -1;
    // Markup is compared as plain text and matches no line, so it is offered as its own option.
    QTest::newRow("markup is text") << QStringLiteral("<b>7</b> - свой") << -1;
}

void PropFormTest::selectAwareness()
{
    QFETCH(QString, stored);
    QFETCH(int, row);

    // Six lines: a pair differing only in case at rows 2 and 3, an empty line at row 4 and Latin
    // text at row 5.
    const QStringList lines = {
        QStringLiteral("1 - Обычный сон"),       QStringLiteral("2 - Яркий сон"),
        QStringLiteral("3 - смутно осознанный"), QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ"),
        QString(),                               QStringLiteral("5 - Lucid"),
    };
    // Joined with LF and no final break, so the empty line at row 4 is still inside the text.
    TPropForm form(basePathWithList(lines.join(u'\n').toUtf8()));
    QCOMPARE(options(form), lines);
    // Start away from the expected row so that a lookup that does nothing fails.
    form.PercList->setCurrentRow(3);

    // An earlier value offered as an option of its own goes with the next one.
    form.selectAwareness(QStringLiteral("9 - an earlier record's"));
    // Whatever the earlier call added must be gone: the expected options are either the six lines
    // alone or this value followed by them.
    form.selectAwareness(stored);
    QCOMPARE(form.PercList->selectedItems().size(), 1);
    // For example, "2 - Яркий" matches nothing, so the options become it followed by the six
    // lines, with row 0 current.
    if (row < 0) {
        QCOMPARE(options(form), QStringList{stored} + lines);
        QCOMPARE(form.PercList->currentRow(), 0);
        QCOMPARE(form.selectedAwareness(), stored);
    } else {
        QCOMPARE(options(form), lines);
        QCOMPARE(form.PercList->currentRow(), row);
        QCOMPARE(form.selectedAwareness(), lines.at(row));
    }
    // Both branches expect the stored text back unchanged, since no other option was picked
    // afterwards.
    QCOMPARE(form.chosenAwareness(), std::optional(stored));
}

void PropFormTest::fallbackOptions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folderInstead");

    QTest::newRow("no list file") << QByteArray() << false;
    QTest::newRow("an empty list file") << QByteArray("") << false;
    // The length of 7 is given so that the leading NUL and the line after it are written; because
    // text ends at a NUL, nothing readable remains.
    QTest::newRow("a NUL first") << QByteArray("\0" "1 - a\n", 7) << false;
    // A folder at the file's path must be treated the same as a missing file.
    QTest::newRow("a folder in the file's place") << QByteArray() << true;
}

void PropFormTest::fallbackOptions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folderInstead);

    const QString folder = dir.filePath(QStringLiteral("Perception.txt"));
    // The folder exists only while the dialog is constructed; it is removed afterwards because
    // QFile::remove in init would not delete a folder.
    if (folderInstead)
        QVERIFY(QDir().mkdir(folder));
    TPropForm form(basePathWithList(bytes));
    if (folderInstead)
        QVERIFY(QDir().rmdir(folder));

    QCOMPARE(options(form), (QStringList{kNotFound, kCreateHint}));
    // The first fallback line is current, yet it is not reported as a chosen awareness.
    QCOMPARE(form.selectedAwareness(), kNotFound);
    // The two lines only say that the list is missing: never an awareness.
    QCOMPARE(form.chosenAwareness(), std::nullopt);
    // The second hint line is not an awareness either.
    form.PercList->setCurrentRow(1);
    QCOMPARE(form.chosenAwareness(), std::nullopt);
}

void PropFormTest::chosenAwareness_data()
{
    QTest::addColumn<bool>("withList");
    QTest::addColumn<std::optional<QString>>("stored"); // nullopt: the record has none
    QTest::addColumn<QList<int>>("keys");               // pressed in the list
    QTest::addColumn<std::optional<QString>>("chosen");

    const std::optional<QString> none;
    const auto text = [](const QString &t) { return std::optional(t); };
    const QString other = QStringLiteral("7 - свой уровень");
    const QString upper = kFiveLines.at(1).toUpper();
    const QList<int> unchanged;
    const QList<int> down = {Qt::Key_Down};

    // With a list and no stored value, pressing Return takes the first option.
    QTest::newRow("no awareness yet: the first option") << true << none << unchanged << text(kFiveLines.at(0));
    QTest::newRow("no awareness yet, no list: nothing") << false << none << unchanged << none;
    QTest::newRow("other case, left") << true << text(upper) << unchanged << text(upper);
    // upper matches row 1; Down moves to row 2, whose list spelling is then reported.
    QTest::newRow("other case, another chosen") << true << text(upper) << down << text(kFiveLines.at(2));
    // Down then Up comes back to row 1, and the stored spelling returns rather than the list's.
    QTest::newRow("other case, chosen again") << true << text(upper) << QList<int>{Qt::Key_Down, Qt::Key_Up}
                                              << text(upper);
    QTest::newRow("not in the list, left") << true << text(other) << unchanged << text(other);
    // other is offered first at row 0; Down moves to row 1, which is the list's first line.
    QTest::newRow("not in the list, another chosen") << true << text(other) << down << text(kFiveLines.at(0));
    QTest::newRow("no list, value left") << false << text(other) << unchanged << text(other);
    // Without a list, other sits above the two fallback lines; Down lands on kNotFound, so nothing
    // is reported.
    QTest::newRow("no list, a missing-list line chosen") << false << text(other) << down << none;
    // A stored value that equals a fallback line in another case still comes from the record, so
    // it is kept.
    QTest::newRow("no list, value of a missing-list line") << false << text(kNotFound.toUpper()) << unchanged
                                                            << text(kNotFound.toUpper());
}

void PropFormTest::chosenAwareness()
{
    QFETCH(bool, withList);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QList<int>, keys);
    QFETCH(std::optional<QString>, chosen);

    TPropForm form(basePathWithList(withList ? kFiveLines.join(u'\n').toUtf8() : QByteArray()));
    // Only rows with a stored value call selectAwareness; the others leave the dialog's default
    // selection.
    if (stored)
        form.selectAwareness(*stored);
    // open shows the dialog without blocking; waiting for activation ensures the key events reach
    // the focused list.
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.PercList->setFocus();
    for (const int key : keys)
        QTest::keyClick(form.PercList, Qt::Key(key));
    // Return accepts and hides the dialog; chosenAwareness is read after it has closed.
    QTest::keyClick(form.PercList, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.chosenAwareness(), chosen);
}

void PropFormTest::listFileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QStringList ab = {QStringLiteral("1 a"), QStringLiteral("2 b")};
    const QStringList aGapB = {QStringLiteral("1 a"), QString(), QStringLiteral("2 b")};

    QTest::newRow("LF, no final break") << QByteArray("1 a\n2 b") << ab;
    QTest::newRow("CR LF") << QByteArray("1 a\r\n2 b\r\n") << ab;
    QTest::newRow("CR") << QByteArray("1 a\r2 b\r") << ab;
    // LF followed by CR counts as two breaks, unlike CR LF, so an empty line appears between the
    // two.
    QTest::newRow("LF CR is two breaks") << QByteArray("1 a\n\r2 b") << aGapB;
    QTest::newRow("empty line between lines") << QByteArray("1 a\r\n\r\n2 b\r\n") << aGapB;
    QTest::newRow("final break adds nothing") << QByteArray("1 a\n") << QStringList{QStringLiteral("1 a")};
    QTest::newRow("empty last line before the final break")
        << QByteArray("1 a\n\n") << QStringList{QStringLiteral("1 a"), QString()};
    QTest::newRow("one line break") << QByteArray("\n") << QStringList{QString()};
    QTest::newRow("one CR LF") << QByteArray("\r\n") << QStringList{QString()};
    QTest::newRow("two line breaks") << QByteArray("\n\n") << QStringList{QString(), QString()};
    QTest::newRow("spaces kept") << QByteArray("  1 a \t\n") << QStringList{QStringLiteral("  1 a \t")};
    // The length of 13 keeps the embedded NUL; everything from it onward, including "3 c", is
    // dropped.
    QTest::newRow("NUL ends the text") << QByteArray("1 a\n2 b\0\n3 c\n", 13) << ab;
    // The line is cut at the NUL, leaving "2 " with its trailing space.
    QTest::newRow("NUL inside a line")
        << QByteArray("1 a\n2 \0b\n", 9) << QStringList{QStringLiteral("1 a"), QStringLiteral("2 ")};
    QTest::newRow("Windows-1251")
        << QByteArray("1 - \xce\xe1\xfb\xf7\xed\xfb\xe9\r\n2 - \xdf\xf0\xea\xe8\xe9\r\n")
        << QStringList{QStringLiteral("1 - Обычный"), QStringLiteral("2 - Яркий")};
    QTest::newRow("UTF-8") << QStringLiteral("1 - Обычный\n2 - Яркий\n").toUtf8()
                           << QStringList{QStringLiteral("1 - Обычный"), QStringLiteral("2 - Яркий")};
    // The byte order mark must not appear at the start of the first option.
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbf") + QStringLiteral("1 - Обычный").toUtf8()
        << QStringList{QStringLiteral("1 - Обычный")};
    // What lies after the NUL is not part of the text and cannot turn UTF-8
    // into Windows-1251.
    QTest::newRow("bytes after the NUL do not decide the encoding")
        << QStringLiteral("1 - Обычный\n").toUtf8() + QByteArray("\0\xff\xfe", 3)
        << QStringList{QStringLiteral("1 - Обычный")};
}

void PropFormTest::listFileBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    // Each row builds a fresh dialog over a freshly written file and compares every option.
    TPropForm form(basePathWithList(bytes));
    QCOMPARE(options(form), expected);
}

void PropFormTest::focusStartsInTitleAndTabsThroughFields()
{
    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    form.TitleEdit->setText(QStringLiteral("Полёт"));
    form.DateEdit->setText(QStringLiteral("01.02.2024"));
    form.selectAwareness(kFiveLines.at(1));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Opening the dialog must put focus in the title field first.
    QCOMPARE(QApplication::focusWidget(), form.TitleEdit);

    // Tab wraps from DateEdit back to TitleEdit; the backward list is the same cycle reversed.
    const QList<QWidget *> forward = {form.PercList, form.Button1, form.DateEdit, form.TitleEdit};
    for (QWidget *next : forward) {
        // Keys go to whichever widget has focus, so each press starts where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget *> backward = {form.DateEdit, form.Button1, form.PercList, form.TitleEdit};
    for (QWidget *previous : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // Passing through the list must not change the chosen option.
    QCOMPARE(form.selectedAwareness(), kFiveLines.at(1));
}

void PropFormTest::enterAccepts_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");

    // Four widgets times two keys give eight rows.
    for (const char *name : {"TitleEdit", "DateEdit", "PercList", "Button1"}) {
        QTest::addRow("Return in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Return);
        QTest::addRow("keypad Enter in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Enter);
    }
}

void PropFormTest::enterAccepts()
{
    QFETCH(QString, widget);
    QFETCH(int, key);

    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    form.selectAwareness(kFiveLines.at(3));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *target = form.findChild<QWidget *>(widget);
    QVERIFY(target);
    target->setFocus();

    // Keypad Enter carries KeypadModifier, as it does from a real keypad.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(!form.isVisible());
    // Checking the result separates accepting from merely hiding the dialog.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Enter pressed inside the list must not move off row 3.
    QCOMPARE(form.selectedAwareness(), kFiveLines.at(3));
}

void PropFormTest::escapeKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("widget");

    for (const char *name : {"TitleEdit", "DateEdit", "PercList", "Button1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PropFormTest::escapeKeepsDialogOpen()
{
    QFETCH(QString, widget);

    // No list file is written, so the list shows the fallback lines.
    TPropForm form(basePathWithList(QByteArray()));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *target = form.findChild<QWidget *>(widget);
    QVERIFY(target);
    target->setFocus();

    // Escape must not close or reject the dialog, and focus must stay where it was.
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QCOMPARE(QApplication::focusWidget(), target);
}

void PropFormTest::closeBoxKeepsValues()
{
    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.TitleEdit, QStringLiteral("Forest"));
    form.PercList->setFocus();
    // With no stored value the first option starts out selected, so Down moves to row 1.
    QTest::keyClick(form.PercList, Qt::Key_Down);

    // close returns true when the close event is accepted; the title and selection must survive
    // it.
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.TitleEdit->text(), QStringLiteral("Forest"));
    QCOMPARE(form.selectedAwareness(), kFiveLines.at(1));
}

void PropFormTest::digitKeyPicksOption_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<char>("digit");
    QTest::addColumn<int>("row");

    // A digit moves to the option starting with it, whichever row is current.
    QTest::newRow("3 from the last") << 4 << '3' << 2;
    QTest::newRow("1 from the last") << 4 << '1' << 0;
    QTest::newRow("5 from the first") << 0 << '5' << 4;
    // No option starts with 9, so row 1 stays current.
    QTest::newRow("a digit no option starts with") << 1 << '9' << 1;
}

void PropFormTest::digitKeyPicksOption()
{
    QFETCH(int, startRow);
    QFETCH(char, digit);
    QFETCH(int, row);

    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    form.selectAwareness(kFiveLines.at(startRow));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.PercList->setFocus();

    // The char overload sends the digit as typed text, which is what PercList's keyboard search
    // reacts to.
    QTest::keyClick(form.PercList, digit);
    QCOMPARE(form.selectedAwareness(), kFiveLines.at(row));
}

void PropFormTest::selectionCannotBeCleared_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("Ctrl+click on the chosen option") << QStringLiteral("ctrl-click");
    QTest::newRow("Ctrl+Space") << QStringLiteral("ctrl-space");
    QTest::newRow("click below the options") << QStringLiteral("click-below");
}

void PropFormTest::selectionCannotBeCleared()
{
    QFETCH(QString, action);

    // Two options with row 1 chosen, leaving empty list area below them.
    TPropForm form(basePathWithList(QByteArray("1 a\n2 b\n")));
    form.selectAwareness(QStringLiteral("2 b"));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QListWidget *list = form.PercList;
    list->setFocus();

    const QRect chosen = list->visualItemRect(list->item(1));
    if (action == QLatin1String("ctrl-click")) {
        // Ctrl+click would normally toggle a selected item off in a view that allows it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
    } else if (action == QLatin1String("ctrl-space")) {
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    } else {
        // One item height below row 1's bottom lies past the last item; the next line checks that
        // it is still inside the viewport, so the click lands on empty list area.
        const QPoint below(chosen.center().x(), chosen.bottom() + chosen.height());
        QVERIFY(list->viewport()->rect().contains(below));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    }
    // Exactly one option stays selected, and it is still row 1.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(form.selectedAwareness(), QStringLiteral("2 b"));
}

void PropFormTest::linkOpensListFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("missing file is created empty") << QByteArray();
    QTest::newRow("existing file is left as it is") << QByteArray("1 a\r\n2 b");
}

void PropFormTest::linkOpensListFile()
{
    QFETCH(QByteArray, bytes);

    TPropForm form(basePathWithList(bytes));
    const QStringList before = options(form);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Clicking Label5 must ask the launcher to open the list file as a local URL, exactly once.
    QTest::mouseClick(form.Label5, Qt::LeftButton, Qt::NoModifier, form.Label5->rect().center());

    const QString path = dir.filePath(QStringLiteral("Perception.txt"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A missing file is created empty, while an existing file keeps every byte.
    QCOMPARE(file.readAll(), bytes.isNull() ? QByteArray("") : bytes);
    // The list is the user's own, as private as the journal when made here.
    if (bytes.isNull())
        QCOMPARE(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The editor runs on its own; the dialog stays as it was.
    QVERIFY(form.isVisible());
    // Options are not reloaded after the click, so the list matches what it showed before.
    QCOMPARE(options(form), before);
}

void PropFormTest::dateHintFollowsTheText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("shown");

    QTest::newRow("readable") << QStringLiteral("13.12.2026") << QStringList() << false;
    QTest::newRow("unreadable") << QStringLiteral("?") << QStringList() << true;
    // A free-form date that the check rejects shows the hint.
    QTest::newRow("typed unreadable") << QStringLiteral("13.12.2026") << QStringList{QStringLiteral("9 декабря, утро")}
                                      << true;
    QTest::newRow("typed readable") << QStringLiteral("?") << QStringList{QStringLiteral("1.2.2026")} << false;
    // "1.2." lacks the four-digit year, so the hint shows while typing is unfinished.
    QTest::newRow("typed half way") << QStringLiteral("13.12.2026") << QStringList{QStringLiteral("1.2.")} << true;
    // Typing an empty string only deletes, leaving the field empty and the hint shown.
    QTest::newRow("emptied") << QStringLiteral("13.12.2026") << QStringList{QString()} << true;
    // Only the last text counts: the readable date hides the hint again.
    QTest::newRow("wrong then right") << QStringLiteral("13.12.2026")
                                      << QStringList{QStringLiteral("утро"), QStringLiteral("14.12.2026")} << false;
}

void PropFormTest::dateHintFollowsTheText()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(bool, shown);

    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    // The text is set before setDateCheck, and the rows without typing expect the hint to reflect
    // this stored text from the start.
    form.DateEdit->setText(stored);
    form.setDateCheck(readable, kHint);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(dateHint(form));
    for (const QString &text : typed)
        typeDate(form, text);

    QCOMPARE(dateHint(form)->isVisible(), shown);
    QCOMPARE(dateHint(form)->text(), kHint);
    // Screen readers tell it with the field.
    QCOMPARE(form.DateEdit->accessibleDescription(), shown ? kHint : QString());
    // An empty result from layoutProblem is the expected answer for a layout with no reported
    // problem.
    QCOMPARE(layoutProblem(form), QString());
    // The text is the user's, read or not, and Enter takes it.
    const QString expected = typed.isEmpty() ? stored : typed.last();
    QCOMPARE(form.DateEdit->text(), expected);
    // Enter accepts even an unreadable date and leaves the user's text as it is.
    QTest::keyClick(form.DateEdit, Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.DateEdit->text(), expected);
}

void PropFormTest::dateHintKeepsItsRoom()
{
    TPropForm form(basePathWithList(kFiveLines.join(u'\n').toUtf8()));
    form.DateEdit->setText(QStringLiteral("13.12.2026"));
    form.setDateCheck(readable, kHint);
    // show rather than open, so the size can be read before and after the hint appears.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize plain = form.size();

    // The hint pushes the fields below it down, and then keeps its room while
    // the date is typed, so that nothing jumps at every key.
    typeDate(form, QStringLiteral("13"));
    // QTRY_VERIFY retries, because the dialog may grow only after queued events are processed.
    QTRY_VERIFY(form.size().height() > plain.height());
    const QSize withHint = form.size();
    QVERIFY(form.DateEdit->geometry().bottom() < dateHint(form)->geometry().top());
    QVERIFY(dateHint(form)->geometry().bottom() < form.Label1->geometry().top());
    // A readable date hides the hint; the short wait gives any pending resize time to happen
    // before the size is compared.
    typeDate(form, QStringLiteral("13.12.2026"));
    QVERIFY(!dateHint(form)->isVisible());
    QTest::qWait(20);
    QCOMPARE(form.size(), withHint);
    QCOMPARE(layoutProblem(form), QString());
}

void PropFormTest::layoutFitsFont_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("dateHint");

    QTest::newRow("small font") << 7.0 << false;
    QTest::newRow("usual font") << 9.0 << false;
    QTest::newRow("large font") << 16.0 << false;
    QTest::newRow("small font, date hint") << 7.0 << true;
    QTest::newRow("large font, date hint") << 16.0 << true;
}

void PropFormTest::layoutFitsFont()
{
    QFETCH(qreal, pointSize);
    QFETCH(bool, dateHint);

    // The dialog is built after the font object is made, so it lays out at pointSize.
    ScopedAppFont font(pointSize);
    // With no list file the fallback lines are shown, and they must fit without horizontal
    // scrolling.
    TPropForm form(basePathWithList(QByteArray()));
    // A check that rejects every text shows the hint as soon as the dialog appears.
    if (dateHint)
        form.setDateCheck([](const QString &) { return false; }, kHint);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The global qualifier reaches the helper, because the local bool dateHint hides its name.
    QCOMPARE(::dateHint(form)->isVisible(), dateHint);

    QCOMPARE(layoutProblem(form), QString());
    // However small the font, the list keeps the room of a dozen options,
    // and the fallback options show whole.
    QVERIFY(form.PercList->width() >= 233 && form.PercList->height() >= 161);
    QCOMPARE(form.PercList->horizontalScrollBar()->maximum(), 0);

    // The icon sits left of the date, the list below the title, the link
    // under its caption at the left and OK at the right.
    const auto g = [](const QWidget *w) { return w->geometry(); };
    QVERIFY(g(form.Image1).right() < g(form.DateEdit).left());
    QVERIFY(g(form.Label2).bottom() < g(form.DateEdit).top());
    QVERIFY(g(form.DateEdit).bottom() < g(form.Label1).top());
    QVERIFY(g(form.Label1).bottom() < g(form.TitleEdit).top());
    QVERIFY(g(form.TitleEdit).bottom() < g(form.Label3).top());
    QVERIFY(g(form.Label3).bottom() < g(form.PercList).top());
    QVERIFY(g(form.PercList).bottom() < g(form.Label4).top());
    QVERIFY(g(form.Label4).bottom() < g(form.Label5).top());
    QCOMPARE(g(form.Label5).left(), g(form.TitleEdit).left());
    // OK is right-aligned with the list, below it.
    QCOMPARE(g(form.Button1).right(), g(form.PercList).right());
    QVERIFY(g(form.PercList).bottom() < g(form.Button1).top());

    const Qt::WindowFlags flags = form.windowFlags();
    // The title bar keeps a close box but has no minimise, maximise or context help buttons.
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testAnyFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

void PropFormTest::longOptionScrolls()
{
    // One option of 404 characters, far wider than any reasonable dialog.
    const QString longOption = QStringLiteral("3 - ") + QString(400, u'ж');
    TPropForm form(basePathWithList(longOption.toUtf8()));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(layoutProblem(form), QString());
    // The window stays narrower than half the text's width, so it does not grow to fit; instead
    // the list must scroll horizontally.
    QVERIFY(form.width() < form.PercList->fontMetrics().horizontalAdvance(longOption) / 2);
    QVERIFY(form.PercList->horizontalScrollBar()->maximum() > 0);
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(PropFormTest)
#include "dialogs_propform_test.moc"
