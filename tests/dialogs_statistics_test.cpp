// The statistics dialog: what it shows for a journal's figures, its chart
// and axis in the user's locale, and a layout that holds at small and large
// fonts.

#include "journalstatistics.h"
#include "statisticsdialog.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

namespace {

// Awareness values shared by journal() and the expected lists; k5, k3 and k1 name levels 5, 3 and
// 1.
const QString k5 = QStringLiteral("5 - Полный контроль");
const QString k3 = QStringLiteral("3 - Смутное осознание");
const QString k1 = QStringLiteral("1 - Обычный сон");

// 1,234 records: September 2025 to January 2026 with nothing in October,
// two of them with dates that cannot be read.
JournalStatistics journal()
{
    // Each September day from 1 to 30 gets 40 records of level 1, which gives the longest run of
    // 30 days.
    std::vector<StatisticsEntry> entries;
    for (int i = 0; i < 1200; ++i)
        entries.push_back({k1, QDate(2025, 9, 1 + i % 30)});
    for (int i = 0; i < 20; ++i)
        entries.push_back({k3, QDate(2025, 11, 1 + i)});
    for (int i = 0; i < 10; ++i)
        entries.push_back({k5, QDate(2026, 1, 1 + i)});
    // These two and January 1 to 10 form an unbroken run from December 30 to January 10: 12 days,
    // the current run, and also the 12 records within thirty days of January 11.
    entries.push_back({QStringLiteral("Обычный"), QDate(2025, 12, 31)});
    entries.push_back({QStringLiteral("?"), QDate(2025, 12, 30)});
    // The two undated records still count in the total and in their values' shares, but not in any
    // date figure.
    entries.push_back({k5, {}});
    entries.push_back({QStringLiteral("?"), {}});
    return journalstatistics::computeStatistics(entries, QDate(2026, 1, 11));
}

// Null when the dialog has no child named chartView.
QChart *chartOf(StatisticsDialog &dialog)
{
    auto *view = dialog.findChild<QChartView *>(QStringLiteral("chartView"));
    return view ? view->chart() : nullptr;
}

// The first horizontal axis if it is a QCategoryAxis, otherwise null.
QCategoryAxis *timeAxisOf(QChart *chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
}

// A missing label yields "<no name>", so the comparison fails with a readable message instead of a
// null dereference.
QString labelText(StatisticsDialog &dialog, const char *name)
{
    auto *label = dialog.findChild<QLabel *>(QLatin1StringView(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1StringView(name));
}

} // namespace

// Checks StatisticsDialog against the fixed journal() and a few small journals, read through
// object names of its child widgets.
class StatisticsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void figures();
    void chartStacksByAwareness();
    void tenValuesReadWhole();
    void longSpanLabelsYears_data();
    void longSpanLabelsYears();
    void noDatedRecords();
    void saveAndClose();
    void layoutFitsFont_data();
    void layoutFitsFont();
};

// Every expected string assumes Russian formats: "1 234" with a non-breaking space, "0,1%",
// "01.09.2025", "сент. 2025".
void StatisticsDialogTest::initTestCase()
{
    // The user's locale, whatever the machine running the test has.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void StatisticsDialogTest::figures()
{
    StatisticsDialog dialog;
    dialog.setStatistics(journal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Статистика"));
    // 1200 + 20 + 10 + 2 + 2 = 1234 records, grouped with a non-breaking space.
    QCOMPARE(labelText(dialog, "totalValue"), QStringLiteral("1\u00A0234"));
    QCOMPARE(labelText(dialog, "undatedValue"), QStringLiteral("2"));
    QCOMPARE(labelText(dialog, "firstDateValue"), QStringLiteral("01.09.2025"));
    QCOMPARE(labelText(dialog, "lastDateValue"), QStringLiteral("10.01.2026"));
    QCOMPARE(labelText(dialog, "lastThirtyDaysValue"), QStringLiteral("12"));
    QCOMPARE(labelText(dialog, "longestRunValue"), QStringLiteral("30"));
    QCOMPARE(labelText(dialog, "currentRunValue"), QStringLiteral("12"));
    QCOMPARE(labelText(dialog, "totalValueCaption"), QStringLiteral("Всего записей:"));

    auto *table = dialog.findChild<QTreeWidget *>(QStringLiteral("awarenessTable"));
    QVERIFY(table);
    // Rows ascend by count. Shares are of all 1234 records: 1/1234 is 0.08%, shown as 0,1%; 11 for
    // k5 is 10 dated plus 1 undated, 0.89%, shown as 0,9%.
    const QStringList expected = {
        QStringLiteral("Обычный|1|0,1%"), QStringLiteral("?|2|0,2%"), k5 + QStringLiteral("|11|0,9%"),
        k3 + QStringLiteral("|20|1,6%"), k1 + QStringLiteral("|1\u00A0200|97,2%"),
    };
    QStringList shown;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = table->topLevelItem(i);
        shown.append(item->text(0) + u'|' + item->text(1) + u'|' + item->text(2));
    }
    QCOMPARE(shown, expected);
}

void StatisticsDialogTest::chartStacksByAwareness()
{
    StatisticsDialog dialog;
    // Wide enough that a label for each month fits.
    dialog.resize(1600, 700);
    dialog.setStatistics(journal());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QChart *chart = chartOf(dialog);
    QVERIFY(chart);
    QCOMPARE(chart->series().size(), 1);
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().first());
    QVERIFY(series);
    // From the bottom of the bar up: the reverse of the list by awareness.
    QStringList names;
    for (const QBarSet *set : series->barSets())
        names.append(set->label());
    // The single "Обычный" record is counted in the set named "Прочие", leaving five sets.
    QCOMPARE(names, (QStringList{k1, k3, k5, QStringLiteral("?"), QStringLiteral("Прочие")}));
    // The legend reads down as the bars do.
    QStringList legend;
    for (const QLabel *entry : dialog.findChildren<QLabel *>(QStringLiteral("legendEntry")))
        legend.append(entry->text());
    QCOMPARE(legend, (QStringList{QStringLiteral("Прочие"), QStringLiteral("?"), k5, k3, k1}));

    // September to January, October empty.
    const QBarSet *ones = series->barSets().first();
    // Five months, September to January; index 1 is October, which sums to zero over all sets.
    QCOMPARE(ones->count(), 5);
    QCOMPARE(ones->at(0), 1200.0);
    qreal october = 0;
    for (const QBarSet *set : series->barSets())
        october += set->at(1);
    QCOMPARE(october, 0.0);

    QCategoryAxis *axis = timeAxisOf(chart);
    QVERIFY(axis);
    // A label at the start of each month in Russian, while they fit.
    QCOMPARE(axis->categoriesLabels(),
             (QStringList{QStringLiteral("сент. 2025"), QStringLiteral("окт. 2025"), QStringLiteral("нояб. 2025"),
                          QStringLiteral("дек. 2025"), QStringLiteral("янв. 2026")}));
    auto *counts = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).first());
    QVERIFY(counts);
    QCOMPARE(counts->titleText(), QStringLiteral("Записей в месяц"));
    QVERIFY(counts->max() >= 1200);
    QVERIFY(chart->localizeNumbers());
    QCOMPARE(chart->locale(), QLocale(QLocale::Russian, QLocale::Russia));
}

void StatisticsDialogTest::tenValuesReadWhole()
{
    // Ten values over twenty years, two to a number: five stacks, each named
    // by its values, none cut.
    std::vector<StatisticsEntry> entries;
    QStringList values;
    // Ten values, two for each leading number: index 2n-2 is the short one, 2n-1 the long one.
    for (int n = 1; n <= 5; ++n) {
        values.append(QStringLiteral("%1 - Уровень").arg(n));
        values.append(QStringLiteral("%1 - Уровень, с полётом над городом и разговором во сне").arg(n));
    }
    // Every 18 days from 2006 on: 400 × 18 = 7200 days, nearly twenty years, 40 records per value.
    for (int i = 0; i < 400; ++i)
        entries.push_back({values.at(i % values.size()), QDate(2006, 1, 1).addDays(i * 18)});
    StatisticsDialog dialog;
    dialog.setStatistics(journalstatistics::computeStatistics(entries, QDate(2026, 1, 11)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The smallest size is where labels would be cut; QTRY waits for the window system to apply
    // it, and the posted layout requests are run so geometries are final before they are read.
    const QSize smallest = dialog.minimumSizeHint();
    dialog.resize(smallest);
    QTRY_COMPARE(dialog.size(), smallest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QStringList legend;
    for (const QLabel *entry : dialog.findChildren<QLabel *>(QStringLiteral("legendEntry"))) {
        // A legend entry may break its text with newlines; each broken line must fit the label's
        // width, and rejoining with spaces gives the text compared below.
        legend.append(entry->text().replace(u'\n', u' '));
        for (const QString &line : entry->text().split(u'\n'))
            QVERIFY2(entry->contentsRect().width() >= entry->fontMetrics().horizontalAdvance(line), qPrintable(line));
        QVERIFY(entry->height() >= entry->sizeHint().height());
    }
    QStringList expected;
    for (int n = 5; n >= 1; --n)
        expected.append(values.at(2 * n - 1) + QStringLiteral("; ") + values.at(2 * n - 2));
    QCOMPARE(legend, expected);
    const QWidget *view = dialog.findChild<QWidget *>(QStringLiteral("chartView"));
    const QWidget *legendPanel = dialog.findChild<QWidget *>(QStringLiteral("chartLegend"));
    QVERIFY(!view->geometry().intersects(legendPanel->geometry()));
    // The table beside the chart keeps every value apart.
    QCOMPARE(dialog.findChild<QTreeWidget *>(QStringLiteral("awarenessTable"))->topLevelItemCount(), 10);
}

void StatisticsDialogTest::longSpanLabelsYears_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("countTitle");
    QTest::addColumn<int>("bars");

    // From January 1990 to December 2025 there are 36 × 12 = 432 monthly bars.
    QTest::newRow("36 years by months") << QDate(1990, 1, 5) << QDate(2025, 12, 20)
                                        << QStringLiteral("Записей в месяц") << 432;
    // A year typed wrong: the bars would be thinner than a pixel.
    QTest::newRow("a century by years") << QDate(1925, 3, 1) << QDate(2025, 12, 20)
                                        << QStringLiteral("Записей в год") << 101;
    // From year 1 to 2025, ten-year bars number 203.
    QTest::newRow("millennia by decades") << QDate(1, 1, 1) << QDate(2025, 12, 20)
                                          << QStringLiteral("Записей за 10 лет") << 203;
}

void StatisticsDialogTest::longSpanLabelsYears()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, countTitle);
    QFETCH(int, bars);

    // One record at the start, two at the end: the bar sets must still sum to 3, so no record is
    // lost to the coarse bins.
    const std::vector<StatisticsEntry> entries = {{k1, from}, {k3, to}, {k3, to}};
    StatisticsDialog dialog;
    dialog.resize(1000, 600);
    dialog.setStatistics(journalstatistics::computeStatistics(entries, to));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QChart *chart = chartOf(dialog);
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().first());
    QCOMPARE(series->barSets().first()->count(), bars);
    qreal total = 0;
    for (const QBarSet *set : series->barSets())
        total += set->sum();
    QCOMPARE(total, 3.0);
    auto *counts = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).first());
    QCOMPARE(counts->titleText(), countTitle);

    // Years, spaced so that no two labels run into each other.
    QCategoryAxis *axis = timeAxisOf(chart);
    const QStringList labels = axis->categoriesLabels();
    QVERIFY(labels.size() >= 2);
    const QFontMetrics metrics(axis->labelsFont());
    // Pixels per bar: plot width over the bar count, used to turn the distance between label ends
    // into pixels.
    const qreal perBar = chart->plotArea().width() / bars;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Year labels only, unlike the month labels such as "сент. 2025", which carry a dot.
        QVERIFY2(!labels[i].contains(u'.'), qPrintable(labels[i]));
        if (i == 0)
            continue;
        // For example, labels 10 bars apart at 2 px per bar are 20 px apart, so the label must be
        // narrower than 10 px.
        const qreal apart = (axis->endValue(labels[i]) - axis->endValue(labels[i - 1])) * perBar;
        // The axis cuts a label longer than half the way to the next.
        QVERIFY2(apart / 2 > metrics.horizontalAdvance(labels[i]), qPrintable(labels[i]));
    }
}

void StatisticsDialogTest::noDatedRecords()
{
    const std::vector<StatisticsEntry> entries = {{k1, {}}};
    StatisticsDialog dialog;
    dialog.setStatistics(journalstatistics::computeStatistics(entries, QDate(2026, 1, 1)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The same chart pointer is read again after the second setStatistics, so the dialog must
    // reuse this chart, not replace it.
    QChart *chart = chartOf(dialog);
    QVERIFY(chart->series().isEmpty());
    QCOMPARE(chart->title(), QStringLiteral("Нет записей с читаемой датой"));
    QCOMPARE(labelText(dialog, "totalValue"), QStringLiteral("1"));
    QCOMPARE(labelText(dialog, "undatedValue"), QStringLiteral("1"));
    // With no dated record the first date is shown as a dash.
    QCOMPARE(labelText(dialog, "firstDateValue"), QStringLiteral("—"));

    // A journal with records again shows them.
    dialog.setStatistics(journal());
    QCOMPARE(chart->series().size(), 1);
    QVERIFY(chart->title().isEmpty());
}

void StatisticsDialogTest::saveAndClose()
{
    StatisticsDialog dialog;
    dialog.setStatistics(journal());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *save = dialog.findChild<QPushButton *>(QStringLiteral("savePngButton"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("Сохранить как PNG…"));
    // Clicking save only emits saveChartRequested, once; the dialog stays open and writes no file
    // itself.
    QSignalSpy asked(&dialog, &StatisticsDialog::saveChartRequested);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QVERIFY(dialog.isVisible());
    const QImage image = dialog.chartImage();
    // The chart with its legend.
    QCOMPARE(image.size() / image.devicePixelRatio(), dialog.findChild<QWidget *>(QStringLiteral("chartPanel"))->size());

    // Enter closes, as the default button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    // Shown again so Escape is checked on an open dialog.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void StatisticsDialogTest::layoutFitsFont_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::newRow("7 pt") << 7.0;
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("12 pt") << 12.0;
    QTest::newRow("16 pt") << 16.0;
}

void StatisticsDialogTest::layoutFitsFont()
{
    QFETCH(qreal, pointSize);
    // The application font changes for each row; the scope guard puts it back even when a failing
    // QVERIFY returns early, so later rows and tests are not affected.
    const QFont saved = QApplication::font();
    QFont font = saved;
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&saved] { QApplication::setFont(saved); });

    StatisticsDialog dialog;
    dialog.setStatistics(journal());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // At its smallest, which is where something would be cut.
    const QSize smallest = dialog.minimumSizeHint();
    dialog.resize(smallest);
    QTRY_COMPARE(dialog.size(), smallest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // In the dialog, in the panel of the chart and in its legend: every
    // widget inside its parent, none on another, no text cut short.
    const QList<QWidget *> parents = {&dialog, dialog.findChild<QWidget *>(QStringLiteral("chartPanel")),
                                      dialog.findChild<QWidget *>(QStringLiteral("chartLegend"))};
    for (const QWidget *parent : parents) {
        QVERIFY(parent);
        QList<QWidget *> shown;
        // Only visible direct children: a hidden widget's geometry does not count in the layout.
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                shown.append(w);
        }
        for (const QWidget *w : shown) {
            const QString name = parent->objectName() + u'/' + w->objectName();
            QVERIFY2(parent->rect().contains(w->geometry()), qPrintable(name + QStringLiteral(" lies outside")));
            // Not smaller than its own minimum size hint, in either direction.
            QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                     qPrintable(name + QStringLiteral(" is squeezed")));
            QString text;
            if (const auto *label = qobject_cast<const QLabel *>(w))
                text = label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                text = button->text();
            // The text is measured as a single line against the contents rectangle.
            QVERIFY2(text.isEmpty() || w->contentsRect().width() >= w->fontMetrics().horizontalAdvance(text),
                     qPrintable(name + QStringLiteral(" cuts its text")));
            // Every pair of shown siblings is compared, each against every other.
            for (const QWidget *other : shown) {
                QVERIFY2(other == w || !w->geometry().intersects(other->geometry()),
                         qPrintable(name + QStringLiteral(" overlaps ") + other->objectName()));
            }
        }
    }

    // Every value of the awareness table shown whole, with its count and
    // share.
    auto *table = dialog.findChild<QTreeWidget *>(QStringLiteral("awarenessTable"));
    for (int c = 0; c < table->columnCount(); ++c) {
        // Each column at least as wide as its header asks, and as every cell's text in it.
        QVERIFY2(table->columnWidth(c) >= table->header()->sectionSizeHint(c), qPrintable(QString::number(c)));
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = table->topLevelItem(i);
            QVERIFY2(table->visualItemRect(item).height() >= table->fontMetrics().height(), qPrintable(item->text(0)));
            QVERIFY2(table->columnWidth(c) >= table->fontMetrics().horizontalAdvance(item->text(c)),
                     qPrintable(item->text(c)));
        }
    }
    // The viewport holds the whole header length, so no column is hidden to the right.
    QVERIFY(table->viewport()->width() >= table->header()->length());
    // And the whole dialog on a screen of 1280 by 1024.
    QVERIFY(dialog.width() <= 1280 && dialog.height() <= 1024);
    QVERIFY(table->horizontalScrollBar()->maximum() == 0);

    // The chart keeps room for its bars beside the figures.
    const QWidget *view = dialog.findChild<QChartView *>(QStringLiteral("chartView"));
    // Twenty widths of M leave the bars room beside the figures at every font size.
    QVERIFY(view->width() >= 20 * dialog.fontMetrics().horizontalAdvance(u'M'));
    // The plot area stays taller than five lines of text.
    QVERIFY(chartOf(dialog)->plotArea().height() > 5 * dialog.fontMetrics().height());
}

QTEST_MAIN(StatisticsDialogTest)
#include "dialogs_statistics_test.moc"
