// The window under the user's own locale, as the program's users run it: a
// journal whose dates were written under other locales, a new record's name
// and date, a date typed freely in the properties dialog, and the order by
// date before and after a restart. The test runs under several locales (see
// window.cmake), each with the C library's locale built by run_in_locale.

#include "datetext.h"
#include "mainwindow.h"
#include "propertiesdialog.h"
#include "stamp.h"
#include "window_support.h"

#include <QBrush>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeView>

#include <clocale>
#include <cstdio>

using namespace windowtest;

namespace {

const QString kAwareness = QStringLiteral("3 - Смутное осознание");
const QString kTypedDate = QStringLiteral("9 декабря, утро");

// The user's settings, as the window reads them.
DateSettings userSettings()
{
    return DateSettings::fromSystem();
}

// Dates from everywhere a journal may have been: the original program under
// a Russian system, this one under the C locale, under an American locale,
// under the user's own, and typed by hand.
struct Dated
{
    const char *stamp;
    QString title;
    QString date;
};

QList<Dated> mixedJournal()
{
    return {
        {"44300.1", QStringLiteral("Русская"), QStringLiteral("13.12.2021 3:27:44")},
        {"44300.2", QStringLiteral("ISO"), QStringLiteral("2021-12-09 08:00")},
        {"44300.3", QStringLiteral("American"), QStringLiteral("12/13/2021 3:48:49 AM")},
        {"44300.4", QStringLiteral("Typed"), kTypedDate},
        {"44300.5", QStringLiteral("Own"),
         datetext::dateTimeText(stamp::fromDateAndTime(QDate(2021, 12, 11), QTime(12, 0)), userSettings())},
    };
}

// The American form reads only where it is the user's own.
bool americanForm()
{
    return userSettings().shortDateFormat.startsWith(QLatin1String("M/d/"));
}

QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// Newest first; the unreadable ones follow in the order they were listed,
// which the folder decides, and are compared as a set.
QStringList readableInOrder()
{
    if (americanForm())
        return {QStringLiteral("American"), QStringLiteral("Русская"), QStringLiteral("Own"), QStringLiteral("ISO")};
    return {QStringLiteral("Русская"), QStringLiteral("Own"), QStringLiteral("ISO")};
}

QSet<QString> unreadableTitles()
{
    if (americanForm())
        return {QStringLiteral("Typed")};
    return {QStringLiteral("American"), QStringLiteral("Typed")};
}

// Whether the list shows the readable rows newest first, then all the others.
QString misordered(const QStringList &titles)
{
    const QStringList readable = readableInOrder();
    const QStringList rest = titles.sliced(qMin(readable.size(), titles.size()));
    if (titles.first(qMin(readable.size(), titles.size())) != readable || asSet(rest) != unreadableTitles())
        return titles.join(u" | ");
    return {};
}

void writeMixedJournal(const ProgramFolder &folder)
{
    for (const Dated &d : mixedJournal())
        folder.writeRecord(QString::fromLatin1(d.stamp), settingsFile(d.title, kAwareness, d.date),
                           d.title.toUtf8());
}

// The titles whose date cells are marked as unreadable, top to bottom.
QStringList markedTitles(const MainWindow &w)
{
    const QAbstractItemModel *model = recordList(w)->model();
    const QString hint = datetext::unreadableDateHint(userSettings());
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 2);
        const bool italic = qvariant_cast<QFont>(cell.data(Qt::FontRole)).italic();
        const bool tip = cell.data(Qt::ToolTipRole).toString() == hint;
        const bool grey = cell.data(Qt::ForegroundRole).isValid();
        if (italic != tip || tip != grey)
            return {QStringLiteral("half marked: ") + model->index(row, 0).data().toString()};
        if (italic)
            titles << model->index(row, 0).data().toString();
    }
    return titles;
}

QByteArray settingsFileOf(const ProgramFolder &folder, const QString &stamp)
{
    return folder.readFile(QStringLiteral("Data/") + stamp + QStringLiteral(".ini")).value_or("<unreadable>");
}

} // namespace

class TestWindowLocale : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cLibraryFollowsTheLocale();
    void mixedJournalOpensInDateOrder();
    void newRecordWithATypedDate();
};

void TestWindowLocale::initTestCase()
{
    // The locales this suite means, so that its log says which one ran.
    qInfo("locale %s, date form %s, decimal separator %s", qPrintable(QLocale::system().name()),
          qPrintable(userSettings().shortDateFormat), qPrintable(QString(userSettings().decimalSeparator)));
    QVERIFY2(QLocale::system().name() != u"C", "run under a locale of its own, as window.cmake does");
}

void TestWindowLocale::cLibraryFollowsTheLocale()
{
    // Qt has called setlocale(LC_ALL, ""): printf now writes numbers as the
    // user's C library locale does, which is what the stamps must not follow.
    const QByteArray why = qgetenv("MORVANTA_NO_C_LOCALE");
    if (!why.isEmpty())
        QSKIP(why.constData());
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY(numeric);
    const QString wanted = qEnvironmentVariable("LC_ALL").isEmpty()
        ? (qEnvironmentVariable("LC_NUMERIC").isEmpty() ? qEnvironmentVariable("LANG")
                                                        : qEnvironmentVariable("LC_NUMERIC"))
        : qEnvironmentVariable("LC_ALL");
    QCOMPARE(QString::fromLatin1(numeric), wanted);
}

void TestWindowLocale::mixedJournalOpensInDateOrder()
{
    ProgramFolder folder;
    writeMixedJournal(folder);

    QStringList atStart;
    {
        auto w = openWindow(folder);
        QVERIFY(w);
        atStart = columnTexts(*w, 0);
        QCOMPARE(misordered(atStart), QString());
        QCOMPARE(asSet(markedTitles(*w)), unreadableTitles());
        QCOMPARE(watcher->seen().size(), 0);

        // Ctrl+F3 after another order gives the same order again.
        recordList(*w)->setFocus();
        pressKey(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(columnTexts(*w, 0) != atStart);
        pressKey(Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(columnTexts(*w, 0), atStart);
    }

    // The next start finds them the same way, and nothing was rewritten.
    auto again = openWindow(folder);
    QVERIFY(again);
    QCOMPARE(misordered(columnTexts(*again, 0)), QString());
    QCOMPARE(asSet(markedTitles(*again)), unreadableTitles());
    for (const Dated &d : mixedJournal())
        QCOMPARE(settingsFileOf(folder, QString::fromLatin1(d.stamp)), settingsFile(d.title, kAwareness, d.date));
    QCOMPARE(watcher->seen().size(), 0);
}

void TestWindowLocale::newRecordWithATypedDate()
{
    ProgramFolder folder;
    writeMixedJournal(folder);
    auto w = openWindow(folder);
    QVERIFY(w);
    const DateSettings settings = userSettings();
    const QString hint = datetext::unreadableDateHint(settings);

    // F1 opens the new record's properties: its own date is read, a typed
    // one is not, and the hint under the field says so while it shows.
    struct Seen
    {
        QString date;
        bool hintAtFirst = true;
        bool hintWhileTyped = false;
        QString hintText;
        bool hintAfterRussianForm = true;
    } seen;
    watcher->answer([&](QWidget *modal) {
        auto *form = qobject_cast<PropertiesDialog *>(modal);
        if (!form) {
            modal->close();
            return;
        }
        auto *hintLabel = form->findChild<QLabel *>(QStringLiteral("dateHint"));
        auto *dateEdit = form->findChild<QLineEdit *>(QStringLiteral("dateEdit"));
        if (!hintLabel || !dateEdit) {
            modal->close();
            return;
        }
        seen.date = dateEdit->text();
        seen.hintAtFirst = hintLabel->isVisible();
        dateEdit->setFocus();
        dateEdit->selectAll();
        typeText(QStringLiteral("13.12.2021 3:27"));
        seen.hintAfterRussianForm = hintLabel->isVisible();
        dateEdit->selectAll();
        typeText(kTypedDate);
        seen.hintWhileTyped = hintLabel->isVisible();
        seen.hintText = hintLabel->text();
        pressKey(Qt::Key_Return);
    });
    const double before = stamp::now();
    pressKey(Qt::Key_F1);
    const double after = stamp::now();
    QVERIFY(reactivate(*w));
    QCOMPARE(watcher->seen().size(), 1);

    // The name: the moment of the command with the user's decimal separator,
    // one at most, and 15 significant digits at most.
    QStringList newNames = folder.dataFiles();
    for (const Dated &d : mixedJournal()) {
        newNames.removeOne(QString::fromLatin1(d.stamp) + QStringLiteral(".ini"));
        newNames.removeOne(QString::fromLatin1(d.stamp) + QStringLiteral(".txt"));
    }
    QCOMPARE(newNames.size(), 2);
    const QString ini = newNames.filter(QStringLiteral(".ini")).value(0);
    const QString stamp = ini.chopped(4);
    QCOMPARE(newNames, QStringList({ini, stamp + QStringLiteral(".txt")}));
    const QRegularExpression form(QStringLiteral("^(\\d+)(?:%1(\\d+))?$")
                                      .arg(QRegularExpression::escape(QString(settings.decimalSeparator))));
    const QRegularExpressionMatch parts = form.match(stamp);
    QVERIFY2(parts.hasMatch(), qPrintable(stamp));
    QVERIFY2(parts.captured(1).size() + parts.captured(2).size() <= 15, qPrintable(stamp));
    const double named = (parts.captured(1) + u'.' + parts.captured(2)).toDouble();
    QVERIFY2(named >= before - stamp::kMillisecond && named <= after + stamp::kMillisecond, qPrintable(stamp));

    // Its date in the user's form, read back as the same second.
    double read = 0;
    QVERIFY2(datetext::tryParseDateTime(seen.date, settings, QDate::currentDate().year(), read), qPrintable(seen.date));
    QVERIFY(std::abs(read - before) < 2.0 / 86400);
    QVERIFY(!seen.hintAtFirst);
    QVERIFY(!seen.hintAfterRussianForm);
    QVERIFY(seen.hintWhileTyped);
    QCOMPARE(seen.hintText, hint);

    // The typed date is stored as typed, and its row is marked, after every
    // row whose date reads.
    const QString caption = QStringLiteral("Новая запись от ") + seen.date;
    QCOMPARE(settingsFileOf(folder, stamp), settingsFile(caption, QStringLiteral("1 - Обычный сон"), kTypedDate));
    QCOMPARE(columnTexts(*w, 0).last(), caption);
    QVERIFY(markedTitles(*w).contains(caption));
    typeText(QStringLiteral("Сон"));
    pressKey(Qt::Key_F2);
    QVERIFY(!w->isEditing());

    // It stands last, after the rows that were unreadable before it: it was
    // listed after them. Ctrl+F3 finds nothing to move.
    const QStringList before3 = columnTexts(*w, 0);
    pressKey(Qt::Key_F3, Qt::ControlModifier);
    const QStringList sorted = columnTexts(*w, 0);
    QCOMPARE(sorted.last(), caption);
    QCOMPARE(misordered(sorted.first(sorted.size() - 1)), QString());
    QCOMPARE(currentTitle(*w), caption);
    QCOMPARE(before3, sorted);

    // F4 on it with a date in the user's own form: it reads again.
    const QString ownDate = datetext::dateTimeText(stamp::fromDateAndTime(QDate(2021, 12, 10), QTime(6, 5, 4)), settings);
    bool hintShown = true;
    watcher->answer([&](QWidget *modal) {
        auto *form = qobject_cast<PropertiesDialog *>(modal);
        auto *dateEdit = form ? form->findChild<QLineEdit *>(QStringLiteral("dateEdit")) : nullptr;
        if (!dateEdit) {
            modal->close();
            return;
        }
        dateEdit->setFocus();
        dateEdit->selectAll();
        typeText(ownDate);
        hintShown = form->findChild<QLabel *>(QStringLiteral("dateHint"))->isVisible();
        pressKey(Qt::Key_Return);
    });
    pressKey(Qt::Key_F4);
    QVERIFY(reactivate(*w));
    QVERIFY(!hintShown);
    QVERIFY(!markedTitles(*w).contains(caption));
    QCOMPARE(settingsFileOf(folder, stamp), settingsFile(caption, QStringLiteral("1 - Обычный сон"), ownDate));
    pressKey(Qt::Key_F3, Qt::ControlModifier);
    QStringList withOwnDate = sorted.first(sorted.size() - 1);
    withOwnDate.insert(withOwnDate.indexOf(QStringLiteral("ISO")), caption);
    QCOMPARE(columnTexts(*w, 0), withOwnDate);
    w.reset();

    // A restart finds the same order, with no box.
    auto again = openWindow(folder);
    QVERIFY(again);
    const QStringList afterRestart = columnTexts(*again, 0);
    QCOMPARE(afterRestart.first(readableInOrder().size() + 1), withOwnDate.first(readableInOrder().size() + 1));
    QCOMPARE(markedTitles(*again).size(), unreadableTitles().size());
    QCOMPARE(watcher->seen().size(), 2);
}

QTEST_MAIN(TestWindowLocale)
#include "window_locale.moc"
