#pragma once

#include "recordlist.h"

#include <QTreeView>

class RecordModel;

// The record list as the window shows it: whole rows, one at a time, never
// edited in place, with the sort indicator on the column of the list's order.
class RecordListView : public QTreeView
{
    Q_OBJECT

public:
    explicit RecordListView(RecordModel *model, QWidget *parent = nullptr);

    void showOrder(journal::Order order);
    // Makes the row current and its only selection.
    void focusRow(int row);
    // The widths a first start gives the columns, from the list's font, for
    // a list that many pixels wide (0: as wide as the columns want).
    void fitColumns(int width);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Fits the columns into a viewport that many pixels wide (0: as wide as
    // the columns want).
    void fitInto(int room);
    bool fitWhenShown = false;
};
