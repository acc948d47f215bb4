/*
 * Lets a test that starts the real program see when the window is ready, and close it through
 * standard input. install queues one report for when the event loop is idle and, on Unix, watches
 * standard input. report finds the list by its object name, so without that list it prints
 * listed=0 and an empty focused title.
 */
#include "readymark.h"

#include "journalclaim.h"
#include "recordmodel.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace readymark {

namespace {

void report(const QWidget &window, const RecordModel &records, const JournalClaim &claim)
{
    const QTreeView *list = window.findChild<QTreeView *>(QStringLiteral("recordList"));
    const QModelIndex current = list ? list->currentIndex() : QModelIndex();
    // The view's current row is used directly as an index into records, so the view must show this
    // model's rows unsorted by a proxy.
    const QString focused = current.isValid() ? records.at(current.row()).title : QString();
    std::printf("morvanta ready: rows=%d visible=%d listed=%d locked=%d focused=%s\n", records.rowCount(),
                int(window.isVisible()), int(list && list->isVisible()), int(claim.isLocked()),
                focused.toUtf8().constData());
    // Flushed at once, because standard output into a pipe is block-buffered and the test would
    // otherwise wait.
    std::fflush(stdout);
}

} // namespace

void install(QWidget &window, const RecordModel &records, const JournalClaim &claim)
{
    if (!qEnvironmentVariableIsSet("MORVANTA_READY_MARK"))
        return;
    // Posted after what the window's start posted (the drafts' offer, the
    // clean-up handed to its thread): the line comes once the loop is idle.
    QTimer::singleShot(0, &window, [&window, &records, &claim] { report(window, records, claim); });
#ifdef Q_OS_UNIX
    // Parented to the window, so the notifier goes when the window does.
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit")) {
            // Disabled first: at end of input the descriptor stays readable and the notifier would
            // fire again and again.
            input->setEnabled(false);
            window.close();
        }
    });
#endif
}

} // namespace readymark
