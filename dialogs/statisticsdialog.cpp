#include "statisticsdialog.h"

#include <QCoreApplication>
#include <QBarSet>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// A chart of more bars than this has bars thinner than a pixel: a span that
// long (a date typed with a wrong year, usually) is shown by years, or by
// decades.
constexpr int kMaxBars = 600;

QString otherName()
{
    return QCoreApplication::translate("StatisticsDialog", "Other");
}

// From the strongest awareness down, dark to light; the records without a
// value and those without a digit in greys.
QColor valueColour(int index, int count)
{
    static const QColor stops[] = {QColor(0x44, 0x01, 0x54), QColor(0x3b, 0x52, 0x8b), QColor(0x21, 0x91, 0x8c),
                                   QColor(0x5e, 0xc9, 0x62), QColor(0xfd, 0xe7, 0x25)};
    constexpr int last = int(std::size(stops)) - 1;
    const double t = count > 1 ? double(index) / (count - 1) * last : 0.0;
    const int i = std::min(int(t), last - 1);
    const double f = t - i;
    const auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
    return QColor(mix(stops[i].red(), stops[i + 1].red()), mix(stops[i].green(), stops[i + 1].green()),
                  mix(stops[i].blue(), stops[i + 1].blue()));
}

QString stackName(const AwarenessStack &stack)
{
    switch (stack.kind) {
    case AwarenessStack::Kind::Value:
        return stack.value;
    case AwarenessStack::Kind::Other:
        return otherName();
    case AwarenessStack::Kind::None:
        break;
    }
    return journalstatistics::kNoAwareness;
}

// The text in lines of at most width, broken between words; a word wider
// than that has a line of its own. The lines are made here rather than by
// QLabel's word wrap, whose height the legend's layout would not know.
QString wrapped(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(u'\n');
}

// A step of 1, 2 or 5 times a power of ten, at least one, that divides
// highest into about five.
int countStep(int highest)
{
    const double rough = std::max(1.0, highest / 5.0);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= rough)
            return std::max(1, int(m * power));
    }
    return int(10 * power);
}

// From the strongest awareness down: a colour for each stack.
std::vector<QColor> stackColours(const std::vector<AwarenessStack> &stacks)
{
    int valueStacks = 0;
    for (const AwarenessStack &stack : stacks)
        valueStacks += stack.kind == AwarenessStack::Kind::Value;
    std::vector<QColor> colours;
    int valueIndex = 0;
    for (const AwarenessStack &stack : stacks) {
        switch (stack.kind) {
        case AwarenessStack::Kind::Value:
            colours.push_back(valueColour(valueIndex++, valueStacks));
            break;
        case AwarenessStack::Kind::Other:
            colours.push_back(QColor(0xc8, 0xb7, 0x9a));
            break;
        case AwarenessStack::Kind::None:
            colours.push_back(QColor(0x9e, 0x9e, 0x9e));
            break;
        }
    }
    return colours;
}

} // namespace

StatisticsDialog::StatisticsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Statistics"));

    createChart();
    layOut(parent, createFigures());
}

void StatisticsDialog::createChart()
{
    chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(locale());
    // The legend is made of widgets of its own: Qt's cuts long values short
    // in a narrow chart.
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chartPanel = new QWidget(this);
    chartPanel->setObjectName(QStringLiteral("chartPanel"));
    // White behind the legend as behind the chart, in the dialog and in the
    // saved picture alike.
    QPalette white = chartPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    chartPanel->setPalette(white);
    chartPanel->setAutoFillBackground(true);
    chartView = new QChartView(chart, chartPanel);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setFrameShape(QFrame::NoFrame);
    legend = new QWidget(chartPanel);
    legend->setObjectName(QStringLiteral("chartLegend"));
    legendRows = new QGridLayout(legend);
    legendRows->setContentsMargins(0, 0, 0, 0);
    legendRows->setColumnMinimumWidth(2, 2 * fontMetrics().horizontalAdvance(u'M'));
    chartView->setRenderHint(QPainter::Antialiasing);

    timeAxis = new QCategoryAxis(chart);
    timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    timeAxis->setLabelsFont(font());
    timeAxis->setGridLineVisible(true);
    countAxis = new QValueAxis(chart);
    countAxis->setLabelFormat(QStringLiteral("%.0f"));
    countAxis->setLabelsFont(font());
    countAxis->setTitleFont(font());
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
}

QLayout *StatisticsDialog::createFigures()
{
    // The figures beside the chart, each a selectable value with its caption.
    const auto value = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1StringView(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    totalValue = value("totalValue");
    undatedValue = value("undatedValue");
    firstDateValue = value("firstDateValue");
    lastDateValue = value("lastDateValue");
    lastThirtyDaysValue = value("lastThirtyDaysValue");
    longestRunValue = value("longestRunValue");
    currentRunValue = value("currentRunValue");

    awarenessTable = new QTreeWidget(this);
    awarenessTable->setObjectName(QStringLiteral("awarenessTable"));
    awarenessTable->setHeaderLabels({tr("Awareness"), tr("Records"), tr("Share")});
    awarenessTable->setRootIsDecorated(false);
    awarenessTable->setUniformRowHeights(true);
    awarenessTable->setSelectionMode(QAbstractItemView::NoSelection);
    awarenessTable->setTextElideMode(Qt::ElideMiddle);
    awarenessTable->header()->setStretchLastSection(false);
    awarenessTable->header()->setSectionsMovable(false);

    savePngButton = new QPushButton(tr("Save as PNG…"), this);
    savePngButton->setObjectName(QStringLiteral("savePngButton"));
    savePngButton->setAutoDefault(false);
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);

    auto *figures = new QFormLayout;
    figures->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    figures->setLabelAlignment(Qt::AlignLeft);
    const auto row = [&](const QString &caption, QLabel *field) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(field->objectName() + QStringLiteral("Caption"));
        label->setBuddy(field);
        figures->addRow(label, field);
    };
    row(tr("Records in all:"), totalValue);
    row(tr("With an unreadable date:"), undatedValue);
    row(tr("First date:"), firstDateValue);
    row(tr("Last date:"), lastDateValue);
    row(tr("In the last 30 days:"), lastThirtyDaysValue);
    row(tr("Longest run of days:"), longestRunValue);
    row(tr("Current run of days:"), currentRunValue);
    return figures;
}

void StatisticsDialog::layOut(QWidget *parent, QLayout *figures)
{
    auto *side = new QVBoxLayout;
    side->addLayout(figures);
    side->addWidget(awarenessTable, 1);

    const int em = fontMetrics().horizontalAdvance(u'M');
    const int line = fontMetrics().lineSpacing();
    // Room for a few years of bars and their labels.
    chartView->setMinimumSize(26 * em, 22 * line);
    // The legend goes under the chart, so that a span of many years keeps the
    // whole width for its bars.
    auto *panel = new QVBoxLayout(chartPanel);
    panel->setContentsMargins(0, 0, em, line / 2);
    panel->addWidget(chartView, 1);
    panel->addWidget(legend, 0, Qt::AlignHCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(chartPanel, 1);
    top->addLayout(side);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(savePngButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buttons);

    QSize size(90 * em, 36 * line);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size.expandedTo(minimumSizeHint()));

    connect(savePngButton, &QPushButton::clicked, this, &StatisticsDialog::saveChartRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(chart, &QChart::plotAreaChanged, this, &StatisticsDialog::labelTimeAxis);
}

void StatisticsDialog::setStatistics(const JournalStatistics &statistics)
{
    showChart(statistics);
    showFigures(statistics);
}

void StatisticsDialog::showChart(const JournalStatistics &statistics)
{
    chart->removeAllSeries();
    qDeleteAll(legend->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    const MonthPeriods bars = journalstatistics::groupMonths(statistics, kMaxBars);
    firstMonth = bars.firstMonth;
    periodMonths = bars.periodMonths;
    periods = bars.count;

    labelStep = 0;
    if (periods == 0) {
        chart->setTitle(tr("No records with a readable date"));
        countAxis->setRange(0, 1);
        countAxis->setTitleText({});
        labelTimeAxis();
        return;
    }
    chart->setTitle({});
    const std::vector<QColor> colours = stackColours(statistics.stacks);
    showLegend(statistics.stacks, colours);
    showCountAxis(addBars(statistics.stacks, bars, colours));
    labelTimeAxis();
}

void StatisticsDialog::showLegend(const std::vector<AwarenessStack> &stacks, const std::vector<QColor> &colours)
{
    // The legend reads down in the order of the list by awareness, as the bar
    // does. Longer values wrap, so that each is read whole.
    const int longest = 25 * fontMetrics().horizontalAdvance(u'M');
    const int swatch = fontMetrics().height() * 3 / 4;
    for (size_t k = 0; k < stacks.size(); ++k) {
        auto *box = new QWidget(legend);
        box->setObjectName(QStringLiteral("legendSwatch"));
        box->setFixedSize(swatch, swatch);
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, colours[k]);
        box->setPalette(p);
        const QString name = stackName(stacks[k]);
        auto *label = new QLabel(wrapped(name, fontMetrics(), longest), legend);
        label->setObjectName(QStringLiteral("legendEntry"));
        label->setToolTip(name);
        // Down the first column, then down the second, with a gap between.
        const int rows = stacks.size() > 4 ? int(stacks.size() + 1) / 2 : 4;
        const int row = int(k) % rows;
        const int column = 3 * (int(k) / rows);
        legendRows->addWidget(box, row, column, Qt::AlignTop);
        legendRows->addWidget(label, row, column + 1);
    }
}

int StatisticsDialog::addBars(const std::vector<AwarenessStack> &stacks, const MonthPeriods &bars,
                              const std::vector<QColor> &colours)
{
    // The series go in from the bottom of the bar up: the first stack goes on
    // top, so it goes in last.
    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.85);
    std::vector<int> heights(size_t(bars.count), 0);
    for (size_t k = stacks.size(); k-- > 0;) {
        auto *set = new QBarSet(stackName(stacks[k]));
        set->setColor(colours[k]);
        set->setBorderColor(colours[k]);
        const std::vector<int> counts = bars.perPeriod(stacks[k]);
        QList<qreal> values(bars.count, 0);
        for (size_t period = 0; period < counts.size(); ++period) {
            values[qsizetype(period)] = counts[period];
            heights[period] += counts[period];
        }
        set->append(values);
        series->append(set);
    }
    chart->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(countAxis);
    return std::max(1, *std::max_element(heights.begin(), heights.end()));
}

void StatisticsDialog::showCountAxis(int highest)
{
    const int step = countStep(highest);
    const int top = (highest + step - 1) / step * step;
    countAxis->setRange(0, top);
    countAxis->setTickCount(top / step + 1);
    countAxis->setTitleText(periodMonths == 1 ? tr("Records a month")
                            : periodMonths == 12
                                ? tr("Records a year")
                                : tr("Records per %1 years").arg(locale().toString(periodMonths / 12)));
    labelTimeAxis();
}

void StatisticsDialog::labelTimeAxis()
{
    if (periods == 0) {
        clearTimeLabels();
        return;
    }

    // The fewest months between labels such that the labels do not run into
    // each other: month names while they fit, then whole years.
    const QLocale here = locale();
    const QFontMetrics metrics(timeAxis->labelsFont());
    int monthLabel = 0;
    for (int m = 1; m <= 12; ++m)
        monthLabel = std::max(monthLabel, metrics.horizontalAdvance(here.toString(QDate(2000, m, 1), QStringLiteral("MMM yyyy"))));
    const int yearLabel = metrics.horizontalAdvance(here.toString(QDate(2000, 1, 1), QStringLiteral("yyyy")));
    const int gap = metrics.horizontalAdvance(u'M') * 2;
    const double width = std::max(1.0, chart->plotArea().width());
    const int months = periods * periodMonths;
    int step = 0;
    for (const int candidate : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200, 2400, 6000, 12000}) {
        if (candidate < periodMonths)
            continue;
        // A label on a tick has half the way to the next on either side.
        const int label = candidate < 12 ? monthLabel : yearLabel;
        if (double(months) / candidate * (2 * label + gap) <= width) {
            step = candidate;
            break;
        }
    }
    if (step == 0)
        step = 12000;
    // Labels change the plot area, which asks for labels again.
    if (step == labelStep)
        return;
    clearTimeLabels();
    labelStep = step;

    for (int m = 0; m < months; ++m) {
        // On a whole year, decade or century; January, April, July or October.
        const QDate month = firstMonth.addMonths(m);
        if (step < 12 ? (month.month() - 1) % step != 0 : month.month() != 1 || month.year() % (step / 12) != 0)
            continue;
        const QString text = here.toString(month, step < 12 ? QStringLiteral("MMM yyyy") : QStringLiteral("yyyy"));
        timeAxis->append(text, double(m / periodMonths) - 0.5);
    }
}

void StatisticsDialog::clearTimeLabels()
{
    const QStringList old = timeAxis->categoriesLabels();
    for (const QString &label : old)
        timeAxis->remove(label);
    timeAxis->setStartValue(-0.5);
    timeAxis->setRange(-0.5, std::max(periods, 1) - 0.5);
    labelStep = 0;
}

void StatisticsDialog::showFigures(const JournalStatistics &statistics)
{
    const QLocale here = locale();
    const auto number = [&here](int n) { return here.toString(n); };
    const auto date = [&here](QDate d) { return d.isValid() ? here.toString(d, QLocale::ShortFormat) : QStringLiteral("—"); };
    totalValue->setText(number(statistics.total));
    undatedValue->setText(number(statistics.undated));
    firstDateValue->setText(date(statistics.first));
    lastDateValue->setText(date(statistics.last));
    lastThirtyDaysValue->setText(number(statistics.lastThirtyDays));
    longestRunValue->setText(number(statistics.longestRun));
    currentRunValue->setText(number(statistics.currentRun));

    awarenessTable->clear();
    QList<QTreeWidgetItem *> items;
    for (const AwarenessCount &a : statistics.awareness) {
        const double share = statistics.total > 0 ? 100.0 * a.count / statistics.total : 0.0;
        const QString value = a.value.isEmpty() ? tr("(empty)") : a.value;
        auto *item = new QTreeWidgetItem({value, number(a.count), here.toString(share, 'f', 1) + here.percent()});
        item->setToolTip(0, value);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    awarenessTable->addTopLevelItems(items);
    // Every column as wide as its widest cell; a value typed by hand may be
    // long, and then it is cut in the middle with the whole of it in the tip.
    const int em = fontMetrics().horizontalAdvance(u'M');
    int width = 0;
    for (int c = 0; c < awarenessTable->columnCount(); ++c) {
        awarenessTable->resizeColumnToContents(c);
        if (c == 0)
            awarenessTable->setColumnWidth(0, std::min(awarenessTable->columnWidth(0), 22 * em));
        width += awarenessTable->columnWidth(c);
    }
    awarenessTable->setMinimumWidth(width + 2 * awarenessTable->frameWidth()
                                    + awarenessTable->verticalScrollBar()->sizeHint().width());
    const int rows = std::clamp(int(items.size()), 3, 10);
    const int rowHeight = std::max(awarenessTable->sizeHintForRow(0), fontMetrics().lineSpacing() + 2);
    awarenessTable->setMinimumHeight(awarenessTable->header()->sizeHint().height() + rows * rowHeight
                                     + 2 * awarenessTable->frameWidth());
}

QImage StatisticsDialog::chartImage() const
{
    return chartPanel->grab().toImage();
}

void StatisticsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    labelTimeAxis();
}

void StatisticsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    labelTimeAxis();
}
