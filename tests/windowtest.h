#pragma once

#include "modalwatcher.h"

#include <QObject>

#include <memory>

// The base of the test classes that drive windows. Every test function gets a
// fresh ModalWatcher for the boxes and dialogs its windows open, and fails
// when a box found no answer or stayed open after it, or when an answer it
// queued was never used: the box the test expected did not come.
//
// A class with more to set up or to close overrides setUp() and tearDown();
// it declares no init() or cleanup() slot of its own, which would hide these.
class WindowTest : public QObject
{
    Q_OBJECT

protected:
    // After the watcher is made.
    virtual void setUp() {}
    // Before the watcher's checks, so that what closes here may still ask.
    virtual void tearDown() {}

    std::unique_ptr<ModalWatcher> watcher;

private slots:
    void init();
    void cleanup();
};
