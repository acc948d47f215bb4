#include "windowtest.h"

#include <QTest>

void WindowTest::init()
{
    watcher = std::make_unique<ModalWatcher>();
    setUp();
}

void WindowTest::cleanup()
{
    tearDown();
    const QString problems = watcher->problems();
    const qsizetype unused = watcher->pendingAnswers();
    watcher.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // A test that failed midway leaves its later answers unused; that says
    // nothing more.
    if (!QTest::currentTestFailed())
        QVERIFY2(unused == 0, qPrintable(QStringLiteral("%1 queued answer(s) never used").arg(unused)));
}
