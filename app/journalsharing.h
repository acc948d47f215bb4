#pragma once

#include "journal.h"

#include <QObject>

class JournalClaim;
class QWidget;

// What the window does because another copy of the program may have the same
// journal: it holds the data folder while it runs, clears up after a crashed
// copy only while it holds it, and comes to the front when a second start on
// the same journal asks.
class JournalSharing : public QObject
{
    Q_OBJECT

public:
    // basePath is the journal's folder, as the window has it.
    JournalSharing(const QString &basePath, QWidget *window);

    // Takes the journal for this window. False when another window on this
    // machine has it: that window has been asked to come to the front, and
    // this one is to end without touching a file.
    bool claim();
    bool claimed() const { return holds; }

private:
    void bringWindowToFront();

    journal::Journal journal;
    QWidget *window;
    JournalClaim *hold;
    bool holds = false;
};
