#pragma once

#include "conflictresolution.h"

#include <QDialog>

class QGridLayout;

// The two versions of a record a sync tool found in conflict, side by side
// with their differences marked, and the user's choice of what to keep.
class ConflictDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConflictDialog(QWidget *parent = nullptr);

    // here: the record as it stands; other: the sync tool's copy, described
    // by otherSource (tool, date, device).
    void setVersions(const conflictresolution::Version &here, const conflictresolution::Version &other,
                     const QString &otherSource);
    conflictresolution::Choice choice() const { return chosen; }

private:
    void choose(conflictresolution::Choice choice);

    QGridLayout *grid;
    conflictresolution::Choice chosen = conflictresolution::Choice::KeepOriginal;
};
