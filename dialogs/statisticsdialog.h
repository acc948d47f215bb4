#pragma once

#include "journalstatistics.h"

#include <QDialog>
#include <QImage>

class QChart;
class QChartView;
class QColor;
class QLayout;
class QGridLayout;
class QCategoryAxis;
class QLabel;
class QPushButton;
class QTreeWidget;
class QValueAxis;

// The journal's figures: records per month, stacked by awareness, and beside
// the chart the counts, dates and runs. It shows what it is given and writes
// nothing: "Сохранить как PNG…" asks the command, which gets the picture from
// chartImage().
class StatisticsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StatisticsDialog(QWidget *parent = nullptr);

    void setStatistics(const JournalStatistics &statistics);

    // The chart as it is shown.
    QImage chartImage() const;

signals:
    void saveChartRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createChart();
    QLayout *createFigures();
    void layOut(QWidget *parent, QLayout *figures);
    void showChart(const JournalStatistics &statistics);
    void showLegend(const std::vector<AwarenessStack> &stacks, const std::vector<QColor> &colours);
    // Returns the highest bar.
    int addBars(const std::vector<AwarenessStack> &stacks, const MonthPeriods &bars,
                const std::vector<QColor> &colours);
    void showCountAxis(int highest);
    void showFigures(const JournalStatistics &statistics);
    void labelTimeAxis();
    void clearTimeLabels();

    QChart *chart = nullptr;
    QWidget *chartPanel = nullptr; // the chart and its legend
    QChartView *chartView = nullptr;
    QWidget *legend = nullptr;
    QGridLayout *legendRows = nullptr;
    QCategoryAxis *timeAxis = nullptr;
    QValueAxis *countAxis = nullptr;
    QLabel *totalValue = nullptr;
    QLabel *undatedValue = nullptr;
    QLabel *firstDateValue = nullptr;
    QLabel *lastDateValue = nullptr;
    QLabel *lastThirtyDaysValue = nullptr;
    QLabel *longestRunValue = nullptr;
    QLabel *currentRunValue = nullptr;
    QTreeWidget *awarenessTable = nullptr;
    QPushButton *savePngButton = nullptr;
    QPushButton *closeButton = nullptr;

    // The chart's time axis: a bar per period of periodMonths months from
    // firstMonth on.
    QDate firstMonth;
    int periodMonths = 1;
    int periods = 0;
    // Months from one label to the next; 0 before the axis is labelled.
    int labelStep = 0;
};
