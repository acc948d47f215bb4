/*
 * Checks PropertiesDialog, which edits a record's date, title and awareness, the last picked from
 * a list of option lines. setAwarenessOptions fills the list and setAwareness selects the record's
 * value in it. awareness() gives the selected line, while chosenAwareness() gives the stored text
 * unchanged unless the user picked another line, and no value when only the missing-list lines are
 * offered. The date field can get a readability check with a hint, through setDateCheck, and a
 * popup picker, through setDatePicker. Other tests cover Tab order, Enter and Escape, digit keys,
 * the one-selection rule, the link that asks to edit the list file, accessible names, and the
 * layout at several font sizes.
 */
#include "dialogs_layout.h"

#include "propertiesdialog.h"
#include "windowparts.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Lets QTest data columns hold std::optional<QString>, so a row can tell no value apart from an
// empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The two lines offered when setAwarenessOptions gets an empty list, in this order;
// fallbackOptions expects exactly these.
const QString kNotFound = QStringLiteral("Список не найден или пуст!");
const QString kCreateHint = QStringLiteral("Щёлкните Perception.txt внизу, чтобы создать его.");

// Handed to setDateCheck as the hint; the tests only compare it as given.
const QString kHint = QStringLiteral("Дата не распознана. Ожидается: 13.12.2026 03:27:44");

// Stands in for the window's date reader: day, month and four-digit year.
bool readable(const QString &text)
{
    // Matches the whole text: one or two digits, a dot, one or two digits, a dot, four digits. So
    // 1.2.2026 and 13.12.2026 pass, while 1.2. or a date followed by a time do not.
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    return date.match(text).hasMatch();
}

// Replaces the date field's text as the user does: select all, type.
void typeDate(PropertiesDialog &form, const QString &text)
{
    // Focus comes first so the keys land in the field. Select-all then Delete empties it even when
    // the new text is empty, as the emptied row needs.
    QLineEdit *edit = dateEdit(form);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character is sent as text with Key_unknown, so Cyrillic letters and punctuation arrive
    // whatever the keyboard layout.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The hint label below the date field, found by object name.
QLabel *dateHint(const PropertiesDialog &form)
{
    return labelNamed(form, "dateHint");
}

// Five options starting with the digits 1 to 5; digitKeyPicksOption relies on those first
// characters.
const QStringList kFiveLines = {
    QStringLiteral("1 - Обычный сон"),       QStringLiteral("2 - Яркий сон"),
    QStringLiteral("3 - Смутно осознанный"), QStringLiteral("4 - Осознанный"),
    QStringLiteral("5 - Полный контроль"),
};

// Reads the list's lines from top to bottom, so comparisons also check their order.
QStringList options(const PropertiesDialog &form)
{
    QStringList out;
    for (int i = 0; i < awarenessList(form)->count(); ++i)
        out.append(awarenessList(form)->item(i)->text());
    return out;
}

} // namespace

class PropertiesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void offersOptionsInOrder();
    void selectAwareness_data();
    void selectAwareness();
    void fallbackOptions();
    void chosenAwareness_data();
    void chosenAwareness();
    void fieldsRoundTrip();

    void focusStartsInTitleAndTabsThroughFields();
    void enterAccepts_data();
    void enterAccepts();
    void escapeCancels_data();
    void escapeCancels();
    void closeBoxKeepsValues();
    void digitKeyPicksOption_data();
    void digitKeyPicksOption();
    void selectionCannotBeCleared_data();
    void selectionCannotBeCleared();

    void linkAsksToEditTheList();
    void linkByKeyboard_data();
    void linkByKeyboard();
    void screenReadersNameEachControl();

    void dateHintFollowsTheText_data();
    void dateHintFollowsTheText();
    void dateHintKeepsItsRoom();
    void datePickerFillsTheFieldOnlyWhenChosen();

    void layoutFitsFont_data();
    void layoutFitsFont();
    void longOptionScrolls();
};

void PropertiesDialogTest::offersOptionsInOrder()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    QCOMPARE(options(form), kFiveLines);
    // With no stored value yet, the first option is selected.
    QCOMPARE(form.awareness(), kFiveLines.at(0));

    // Matching ignores letter case, Cyrillic included: the all-caps text selects row 2.
    form.setAwareness(QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ"));
    QCOMPARE(awarenessList(form)->currentRow(), 2);
    QCOMPARE(form.awareness(), QStringLiteral("3 - Смутно осознанный"));
    // Left as it is, the record keeps the letter case it had.
    QCOMPARE(form.chosenAwareness(), std::optional(QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ")));
}

void PropertiesDialogTest::selectAwareness_data()
{
    QTest::addColumn<QString>("stored");
    // The lines used have case-only duplicates at rows 2 and 3, an empty line at row 4 and a Latin
    // one at row 5.
    QTest::addColumn<int>("row"); // among the list's lines; -1: offered first, as one more option

    QTest::newRow("same text") << QStringLiteral("2 - Яркий сон") << 1;
    QTest::newRow("Cyrillic in another case") << QStringLiteral("2 - яРКИЙ СОН") << 1;
    // Latin case is folded too: "5 - lucid" selects "5 - Lucid" at row 5.
    QTest::newRow("Latin in another case") << QStringLiteral("5 - lucid") << 5;
    // Rows 2 and 3 both match when case is ignored; the first, row 2, is taken.
    QTest::newRow("first of two equal options") << QStringLiteral("3 - Смутно Осознанный") << 2;
    // An empty stored value matches the empty line at row 4.
    QTest::newRow("the empty option") << QString() << 4;
    QTest::newRow("not among the options") << QStringLiteral("4 - Осознанный") << -1;
    // Only a whole-text match counts, so neither a prefix nor a line with extra text is selected.
    QTest::newRow("a prefix of an option") << QStringLiteral("2 - Яркий") << -1;
    QTest::newRow("an option with more text") << QStringLiteral("1 - Обычный сон!") << -1;
    // Markup is compared as plain characters, matches no line, and becomes an extra option.
    QTest::newRow("markup is text") << QStringLiteral("<b>7</b> - свой") << -1;
}

void PropertiesDialogTest::selectAwareness()
{
    QFETCH(QString, stored);
    QFETCH(int, row);

    const QStringList lines = {
        QStringLiteral("1 - Обычный сон"),       QStringLiteral("2 - Яркий сон"),
        QStringLiteral("3 - смутно осознанный"), QStringLiteral("3 - СМУТНО ОСОЗНАННЫЙ"),
        QString(),                               QStringLiteral("5 - Lucid"),
    };
    PropertiesDialog form;
    form.setAwarenessOptions(lines);
    QCOMPARE(options(form), lines);
    // Start away from the expected row so that a lookup that does nothing fails.
    awarenessList(form)->setCurrentRow(3);

    // An earlier value offered as an option of its own goes with the next one.
    form.setAwareness(QStringLiteral("9 - an earlier record's"));
    // The earlier unmatched value must be gone once this call runs, so at most one extra option is
    // ever shown.
    form.setAwareness(stored);
    QCOMPARE(awarenessList(form)->selectedItems().size(), 1);
    if (row < 0) {
        // An unmatched value goes in front of the lines as one extra option and is selected at row
        // 0.
        QCOMPARE(options(form), QStringList{stored} + lines);
        QCOMPARE(awarenessList(form)->currentRow(), 0);
        QCOMPARE(form.awareness(), stored);
    } else {
        QCOMPARE(options(form), lines);
        QCOMPARE(awarenessList(form)->currentRow(), row);
        QCOMPARE(form.awareness(), lines.at(row));
    }
    // In every row the user picked nothing, so chosenAwareness returns the stored text exactly as
    // set, case included.
    QCOMPARE(form.chosenAwareness(), std::optional(stored));
}

void PropertiesDialogTest::fallbackOptions()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    // No list to offer: two lines tell the user what to do, and one of them is
    // what the record gets.
    form.setAwarenessOptions({});
    QCOMPARE(options(form), (QStringList{kNotFound, kCreateHint}));
    // The first fallback line is selected, although it is no awareness.
    QCOMPARE(form.awareness(), kNotFound);
    // The two lines only say that the list is missing: never an awareness.
    QCOMPARE(form.chosenAwareness(), std::nullopt);
    // Picking the second fallback line by hand still gives no value.
    awarenessList(form)->setCurrentRow(1);
    QCOMPARE(form.chosenAwareness(), std::nullopt);
}

void PropertiesDialogTest::chosenAwareness_data()
{
    QTest::addColumn<bool>("withList");
    // A nullopt stored value means setAwareness is never called for that row.
    QTest::addColumn<std::optional<QString>>("stored"); // nullopt: the record has none
    QTest::addColumn<QList<int>>("keys");               // pressed in the list
    QTest::addColumn<std::optional<QString>>("chosen");

    const std::optional<QString> none;
    const auto text = [](const QString &t) { return std::optional(t); };
    const QString other = QStringLiteral("7 - свой уровень");
    const QString upper = kFiveLines.at(1).toUpper();
    const QList<int> unchanged;
    const QList<int> down = {Qt::Key_Down};

    // Rows without a list get just the two fallback lines, or the stored value in front of them.
    QTest::newRow("no awareness yet: the first option") << true << none << unchanged << text(kFiveLines.at(0));
    QTest::newRow("no awareness yet, no list: nothing") << false << none << unchanged << none;
    QTest::newRow("other case, left") << true << text(upper) << unchanged << text(upper);
    QTest::newRow("other case, another chosen") << true << text(upper) << down << text(kFiveLines.at(2));
    // Down then Up returns to row 1, which matched the upper-case value; since nothing else is
    // picked in the end, the stored text comes back.
    QTest::newRow("other case, chosen again") << true << text(upper) << QList<int>{Qt::Key_Down, Qt::Key_Up}
                                              << text(upper);
    QTest::newRow("not in the list, left") << true << text(other) << unchanged << text(other);
    // The unmatched value sits at row 0, so Down reaches the first real line, kFiveLines at 0.
    QTest::newRow("not in the list, another chosen") << true << text(other) << down << text(kFiveLines.at(0));
    QTest::newRow("no list, value left") << false << text(other) << unchanged << text(other);
    // Down lands on the not-found line, which never counts as a value, so the result is none.
    QTest::newRow("no list, a missing-list line chosen") << false << text(other) << down << none;
    // A stored text equal to the not-found line apart from case is kept when left alone.
    QTest::newRow("no list, value of a missing-list line") << false << text(kNotFound.toUpper()) << unchanged
                                                            << text(kNotFound.toUpper());
}

void PropertiesDialogTest::chosenAwareness()
{
    QFETCH(bool, withList);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QList<int>, keys);
    QFETCH(std::optional<QString>, chosen);

    PropertiesDialog form;
    form.setAwarenessOptions(withList ? kFiveLines : QStringList());
    if (stored)
        form.setAwareness(*stored);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    awarenessList(form)->setFocus();
    for (const int key : keys)
        QTest::keyClick(awarenessList(form), Qt::Key(key));
    // Return in the list accepts the dialog; the choice is read after it has closed.
    QTest::keyClick(awarenessList(form), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.chosenAwareness(), chosen);
}

void PropertiesDialogTest::fieldsRoundTrip()
{
    PropertiesDialog form;
    // What is set is what is shown and what comes back, spaces and all.
    const QString title = QStringLiteral("  Полёт над \"морем\" ");
    const QString date = QStringLiteral("31.12.2024 23:59:58");
    form.setTitle(title);
    form.setDate(date);
    QCOMPARE(titleEdit(form)->text(), title);
    QCOMPARE(dateEdit(form)->text(), date);
    QCOMPARE(form.title(), title);
    QCOMPARE(form.date(), date);
    // Text set straight in the field is what title() returns, so it reads the field itself.
    titleEdit(form)->setText(QStringLiteral("Лес"));
    QCOMPARE(form.title(), QStringLiteral("Лес"));
}

void PropertiesDialogTest::focusStartsInTitleAndTabsThroughFields()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    titleEdit(form)->setText(QStringLiteral("Полёт"));
    dateEdit(form)->setText(QStringLiteral("01.02.2024"));
    form.setAwareness(kFiveLines.at(1));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), titleEdit(form));

    QLabel *link = labelNamed(form, "listFileLink");
    QWidget *cancel = partNamed<QPushButton>(form, "cancelButton");
    // Tab order from the title: list, link, OK, Cancel, date, then back round to the title. The
    // backward list is the same ring in reverse.
    const QList<QWidget *> forward = {awarenessList(form), link, okButton(form), cancel, dateEdit(form), titleEdit(form)};
    for (QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget *> backward = {dateEdit(form), cancel, okButton(form), link, awarenessList(form), titleEdit(form)};
    for (QWidget *previous : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // Passing through the list must not change the chosen option.
    QCOMPARE(form.awareness(), kFiveLines.at(1));
}

void PropertiesDialogTest::enterAccepts_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");

    // Eight rows: Return and keypad Enter in each of four widgets. enterAccepts adds
    // KeypadModifier for keypad Enter.
    for (const char *name : {"titleEdit", "dateEdit", "awarenessList", "okButton"}) {
        QTest::addRow("Return in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Return);
        QTest::addRow("keypad Enter in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Enter);
    }
}

void PropertiesDialogTest::enterAccepts()
{
    QFETCH(QString, widget);
    QFETCH(int, key);

    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.setAwareness(kFiveLines.at(3));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *target = form.findChild<QWidget *>(widget);
    QVERIFY(target);
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Accepting keeps the option that was set before opening.
    QCOMPARE(form.awareness(), kFiveLines.at(3));
}

void PropertiesDialogTest::escapeCancels_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");

    // Escape in each of five widgets, plus Space and Return on Cancel, both of which press it.
    for (const char *name : {"titleEdit", "dateEdit", "awarenessList", "okButton", "cancelButton"})
        QTest::addRow("Esc in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Escape);
    QTest::newRow("Space on Cancel") << QStringLiteral("cancelButton") << int(Qt::Key_Space);
    QTest::newRow("Return on Cancel") << QStringLiteral("cancelButton") << int(Qt::Key_Return);
}

void PropertiesDialogTest::escapeCancels()
{
    QFETCH(QString, widget);
    QFETCH(int, key);

    PropertiesDialog form;
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *target = form.findChild<QWidget *>(widget);
    QVERIFY(target);
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // wasCancelled marks a cancel, unlike the close box, which closeBoxKeepsValues expects not to
    // count.
    QVERIFY(form.wasCancelled());
}

void PropertiesDialogTest::closeBoxKeepsValues()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(titleEdit(form), QStringLiteral("Forest"));
    awarenessList(form)->setFocus();
    QTest::keyClick(awarenessList(form), Qt::Key_Down);

    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    // The close box is not a cancel: the typed title and the Down choice remain.
    QVERIFY(!form.wasCancelled());
    QCOMPARE(titleEdit(form)->text(), QStringLiteral("Forest"));
    // Down from row 0 moved the choice to row 1.
    QCOMPARE(form.awareness(), kFiveLines.at(1));
}

void PropertiesDialogTest::digitKeyPicksOption_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<char>("digit");
    QTest::addColumn<int>("row");

    // Each row starts on startRow and presses one digit. From row 4, 3 goes to row 2. From row 0,
    // 5 goes to row 4. No option starts with 9, so row 1 stays.
    QTest::newRow("3 from the last") << 4 << '3' << 2;
    QTest::newRow("1 from the last") << 4 << '1' << 0;
    QTest::newRow("5 from the first") << 0 << '5' << 4;
    QTest::newRow("a digit no option starts with") << 1 << '9' << 1;
}

void PropertiesDialogTest::digitKeyPicksOption()
{
    QFETCH(int, startRow);
    QFETCH(char, digit);
    QFETCH(int, row);

    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.setAwareness(kFiveLines.at(startRow));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    awarenessList(form)->setFocus();

    QTest::keyClick(awarenessList(form), digit);
    QCOMPARE(form.awareness(), kFiveLines.at(row));
}

void PropertiesDialogTest::selectionCannotBeCleared_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("Ctrl+click on the chosen option") << QStringLiteral("ctrl-click");
    QTest::newRow("Ctrl+Space") << QStringLiteral("ctrl-space");
    QTest::newRow("click below the options") << QStringLiteral("click-below");
}

void PropertiesDialogTest::selectionCannotBeCleared()
{
    QFETCH(QString, action);

    PropertiesDialog form;
    // Two options with the second selected, so any clearing of the selection shows as a count
    // other than one.
    form.setAwarenessOptions({QStringLiteral("1 a"), QStringLiteral("2 b")});
    form.setAwareness(QStringLiteral("2 b"));
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QListWidget *list = awarenessList(form);
    list->setFocus();

    const QRect chosen = list->visualItemRect(list->item(1));
    if (action == QLatin1String("ctrl-click")) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
    } else if (action == QLatin1String("ctrl-space")) {
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    } else {
        // A point one row's height below the chosen row's bottom: inside the viewport but on no
        // item, which the next line confirms.
        const QPoint below(chosen.center().x(), chosen.bottom() + chosen.height());
        QVERIFY(list->viewport()->rect().contains(below));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    }
    // Whatever the action did, one option stays selected and it is still "2 b".
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(form.awareness(), QStringLiteral("2 b"));
}

void PropertiesDialogTest::linkAsksToEditTheList()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.setAwareness(kFiveLines.at(2));
    // The spy is attached before opening, so every request the dialog makes is counted.
    QSignalSpy asked(&form, &PropertiesDialog::editAwarenessListRequested);
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QLabel *link = labelNamed(form, "listFileLink");
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    // One click gives one request, and the list and choice stay as they were.
    QCOMPARE(asked.size(), 1);
    // The editor runs on its own; the dialog stays as it was.
    QVERIFY(form.isVisible());
    QCOMPARE(options(form), kFiveLines);
    QCOMPARE(form.awareness(), kFiveLines.at(2));

    // A click that leaves the link before the button comes up is no click.
    QTest::mousePress(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    // Released 5 pixels beyond the link's bottom-right corner, outside it, so no request may
    // follow.
    QTest::mouseRelease(link, Qt::LeftButton, Qt::NoModifier, link->rect().bottomRight() + QPoint(5, 5));
    QCOMPARE(asked.size(), 1);
}

void PropertiesDialogTest::linkByKeyboard_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void PropertiesDialogTest::linkByKeyboard()
{
    QFETCH(int, key);

    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    QSignalSpy asked(&form, &PropertiesDialog::editAwarenessListRequested);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    awarenessList(form)->setFocus();

    // Tab from the list reaches the link, as in the order checked by
    // focusStartsInTitleAndTabsThroughFields.
    QTest::keyClick(awarenessList(form), Qt::Key_Tab);
    QLabel *link = labelNamed(form, "listFileLink");
    QCOMPARE(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key(key));
    QCOMPARE(asked.size(), 1);
    // Enter on the link opens it and does not close the dialog too.
    QVERIFY(form.isVisible());
    // The link keeps focus after it opens.
    QCOMPARE(QApplication::focusWidget(), link);
}

void PropertiesDialogTest::screenReadersNameEachControl()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const auto named = [](QWidget *w) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // A widget with no accessible interface yields NoRole and empty text, so the check fails
        // with a readable pair instead of on a null pointer.
        return a ? std::pair(a->role(), a->text(QAccessible::Name)) : std::pair(QAccessible::NoRole, QString());
    };
    QCOMPARE(named(dateEdit(form)), std::pair(QAccessible::EditableText, QStringLiteral("Дата:")));
    QCOMPARE(named(titleEdit(form)), std::pair(QAccessible::EditableText, QStringLiteral("Название:")));
    QCOMPARE(named(awarenessList(form)),
             std::pair(QAccessible::List, QStringLiteral("Осознание (клавиши 1,2,3,...):")));
    // The link's name is its own text, and its role is Link like any LinkLabel.
    QCOMPARE(named(labelNamed(form, "listFileLink")), std::pair(QAccessible::Link, QStringLiteral("Perception.txt")));
    QCOMPARE(named(okButton(form)), std::pair(QAccessible::Button, QStringLiteral("OK")));
}

void PropertiesDialogTest::dateHintFollowsTheText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("shown");

    QTest::newRow("readable") << QStringLiteral("13.12.2026") << QStringList() << false;
    QTest::newRow("unreadable") << QStringLiteral("?") << QStringList() << true;
    QTest::newRow("typed unreadable") << QStringLiteral("13.12.2026") << QStringList{QStringLiteral("9 декабря, утро")}
                                      << true;
    // Each typed text replaces the whole field, and only the last one decides whether the hint
    // shows.
    QTest::newRow("typed readable") << QStringLiteral("?") << QStringList{QStringLiteral("1.2.2026")} << false;
    // The half-typed 1.2. does not match, so the hint shows while typing.
    QTest::newRow("typed half way") << QStringLiteral("13.12.2026") << QStringList{QStringLiteral("1.2.")} << true;
    // An emptied field is unreadable too.
    QTest::newRow("emptied") << QStringLiteral("13.12.2026") << QStringList{QString()} << true;
    // The hint appears for утро and goes again for 14.12.2026.
    QTest::newRow("wrong then right") << QStringLiteral("13.12.2026")
                                      << QStringList{QStringLiteral("утро"), QStringLiteral("14.12.2026")} << false;
}

void PropertiesDialogTest::dateHintFollowsTheText()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(bool, shown);

    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.setDate(stored);
    // Set after setDate, so the rows without typing need the check to judge the text already in
    // the field.
    form.setDateCheck(readable, kHint);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const QString &text : typed)
        typeDate(form, text);

    QCOMPARE(dateHint(form)->isVisible(), shown);
    // The hint holds the given text whether shown or hidden.
    QCOMPARE(dateHint(form)->text(), kHint);
    // Screen readers tell it with the field.
    QCOMPARE(dateEdit(form)->accessibleDescription(), shown ? kHint : QString());
    QCOMPARE(layoutProblem(form), QString());
    // The text is the user's, read or not, and Enter takes it.
    const QString expected = typed.isEmpty() ? stored : typed.last();
    QCOMPARE(form.date(), expected);
    // Return in the date field accepts even when the hint is shown, keeping the text as typed.
    QTest::keyClick(dateEdit(form), Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.date(), expected);
}

void PropertiesDialogTest::dateHintKeepsItsRoom()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    form.setDate(QStringLiteral("13.12.2026"));
    form.setDateCheck(readable, kHint);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize plain = form.size();

    // The hint pushes the fields below it down, and then keeps its room while
    // the date is typed, so that nothing jumps at every key.
    typeDate(form, QStringLiteral("13"));
    // QTRY_VERIFY polls, since the dialog grows only once its layout has been redone.
    QTRY_VERIFY(form.size().height() > plain.height());
    const QSize withHint = form.size();
    // The hint lies between the date field and the title caption.
    QVERIFY(dateEdit(form)->geometry().bottom() < dateHint(form)->geometry().top());
    QVERIFY(dateHint(form)->geometry().bottom() < labelNamed(form, "titleLabel")->geometry().top());
    typeDate(form, QStringLiteral("13.12.2026"));
    QVERIFY(!dateHint(form)->isVisible());
    // settleLayouts runs pending relayouts, so a late shrink after the hint hides would show in
    // the size check.
    settleLayouts();
    QCOMPARE(form.size(), withHint);
    QCOMPARE(layoutProblem(form), QString());
}

void PropertiesDialogTest::layoutFitsFont_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("dateHint");

    QTest::newRow("small font") << 7.0 << false;
    QTest::newRow("usual font") << 9.0 << false;
    QTest::newRow("large font") << 16.0 << false;
    QTest::newRow("small font, date hint") << 7.0 << true;
    QTest::newRow("large font, date hint") << 16.0 << true;
}

void PropertiesDialogTest::layoutFitsFont()
{
    QFETCH(qreal, pointSize);
    QFETCH(bool, dateHint);

    ScopedAppFont font(pointSize);
    PropertiesDialog form;
    if (dateHint)
        form.setDateCheck([](const QString &) { return false; }, kHint);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The leading :: picks the helper function, which the local bool dateHint hides.
    QCOMPARE(::dateHint(form)->isVisible(), dateHint);

    QCOMPARE(layoutProblem(form), QString());
    // However small the font, the list keeps the room of a dozen options,
    // and the fallback options show whole.
    QVERIFY(awarenessList(form)->width() >= 233 && awarenessList(form)->height() >= 161);
    QCOMPARE(awarenessList(form)->horizontalScrollBar()->maximum(), 0);

    // The icon sits left of the date, the list below the title, the link
    // under its caption at the left and OK at the right.
    const auto g = [](const QWidget *w) { return w->geometry(); };
    QVERIFY(g(labelNamed(form, "pictureLabel")).right() < g(dateEdit(form)).left());
    QVERIFY(g(labelNamed(form, "dateLabel")).bottom() < g(dateEdit(form)).top());
    QVERIFY(g(dateEdit(form)).bottom() < g(labelNamed(form, "titleLabel")).top());
    QVERIFY(g(labelNamed(form, "titleLabel")).bottom() < g(titleEdit(form)).top());
    QVERIFY(g(titleEdit(form)).bottom() < g(labelNamed(form, "awarenessLabel")).top());
    QVERIFY(g(labelNamed(form, "awarenessLabel")).bottom() < g(awarenessList(form)).top());
    QVERIFY(g(awarenessList(form)).bottom() < g(labelNamed(form, "listFileLabel")).top());
    QVERIFY(g(labelNamed(form, "listFileLabel")).bottom() < g(labelNamed(form, "listFileLink")).top());
    QCOMPARE(g(labelNamed(form, "listFileLink")).left(), g(titleEdit(form)).left());
    const QPushButton *cancel = partNamed<QPushButton>(form, "cancelButton");
    QVERIFY(g(okButton(form)).right() < g(cancel).left());
    // Cancel's right edge lines up with the list's, and both buttons sit below the list at one
    // height.
    QCOMPARE(g(cancel).right(), g(awarenessList(form)).right());
    QVERIFY(g(awarenessList(form)).bottom() < g(okButton(form)).top());
    QCOMPARE(g(cancel).top(), g(okButton(form)).top());

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // Only the close button is offered in the title bar.
    QVERIFY(!flags.testAnyFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
}

void PropertiesDialogTest::longOptionScrolls()
{
    // 4 + 400 = 404 characters, far wider than any window should grow.
    const QString longOption = QStringLiteral("3 - ") + QString(400, u'ж');
    PropertiesDialog form;
    form.setAwarenessOptions({longOption});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(layoutProblem(form), QString());
    // The dialog stays narrower than half the option's width; the list scrolls sideways instead.
    QVERIFY(form.width() < awarenessList(form)->fontMetrics().horizontalAdvance(longOption) / 2);
    QVERIFY(awarenessList(form)->horizontalScrollBar()->maximum() > 0);
}

void PropertiesDialogTest::datePickerFillsTheFieldOnlyWhenChosen()
{
    PropertiesDialog form;
    form.setAwarenessOptions(kFiveLines);
    // Found before opening; the button exists from construction but stays hidden until
    // setDatePicker is called.
    auto *button = form.findChild<QToolButton *>(QStringLiteral("datePickerButton"));
    QVERIFY(button);
    form.open();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // No picker until the window says how dates are written.
    QVERIFY(!button->isVisible());
    // The first function writes a chosen moment as field text, the second reads field text back as
    // a moment, so the picker can start from the field's value.
    form.setDatePicker([](const QDateTime &chosen) { return chosen.toString(QStringLiteral("'W' d.M.yyyy H:mm")); },
                       [](const QString &text) {
                           return QDateTime::fromString(text, QStringLiteral("'W' d.M.yyyy H:mm"));
                       });
    QVERIFY(button->isVisible());
    dateEdit(form)->setText(QStringLiteral("W 31.1.2024 7:05"));

    // The picker starts at the field's moment; Esc leaves the field alone.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget *>();
    auto *time = QApplication::activePopupWidget()->findChild<QTimeEdit *>();
    QVERIFY(calendar && time);
    // "W 31.1.2024 7:05" is read back through the second function as 31 January 2024, 7:05.
    QCOMPARE(calendar->selectedDate(), QDate(2024, 1, 31));
    QCOMPARE(time->time(), QTime(7, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Escape closes the popup and leaves the field's text as it was.
    QCOMPARE(form.date(), QStringLiteral("W 31.1.2024 7:05"));

    // Alt+Down in the field, a day on, Enter: the field takes the writer's form.
    dateEdit(form)->setFocus();
    // Alt+Down in the field opens the same popup as the button.
    QTest::keyClick(dateEdit(form), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Right moves the calendar from 31 January to 1 February; the time stays at 7:05.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The field takes the first function's form, and the dialog stays open.
    QCOMPARE(form.date(), QStringLiteral("W 1.2.2024 7:05"));
    QVERIFY(form.isVisible());

    // A text that cannot be read starts the picker today; typing stays free.
    typeDate(form, QStringLiteral("прошлой ночью"));
    // Typing stays free: unreadable text is kept as typed.
    QCOMPARE(form.date(), QStringLiteral("прошлой ночью"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Presses the popup's first push button, taking the moment shown. Only the W prefix is
    // checked, since that moment depends on the day the test runs.
    QTest::mouseClick(QApplication::activePopupWidget()->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(form.date().startsWith(QStringLiteral("W ")));
}

QTEST_MAIN(PropertiesDialogTest)
#include "dialogs_properties_test.moc"
