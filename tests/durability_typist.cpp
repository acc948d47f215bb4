// The child of the draft crash loop: an edit that begins on a text of
// <initial> characters and grows by one character every <period> ms, its
// draft kept the way the window keeps it, until the process is killed.
//
//   durability_typist <draft path> <delay ms> <period ms> <initial>
//
// Standard output gets one Keystroke per key (keys 0 before the first), so
// the parent knows what had been typed when.

#include "draft_typing.h"
#include "draftscheduler.h"
#include "draftwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool report(std::int64_t keys)
{
    const draft_typing::Keystroke k{keys, draft_typing::monotonicNanoseconds()};
    return ::write(STDOUT_FILENO, &k, sizeof k) == ssize_t(sizeof k);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s draft delay-ms period-ms initial\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const fs::FilePath path = fs::FilePath::fromNative(QByteArray(argv[1]));
    const int delay = std::atoi(argv[2]);
    const int period = std::atoi(argv[3]);
    const qsizetype initial = std::atoll(argv[4]);

    // Long enough for any run the parent lets live.
    const QString script = draft_typing::script(initial + 60 * 1000 / qMax(period, 1));
    std::int64_t keys = 0;

    DraftWriter writer;
    DraftScheduler keeper(writer, [&] { return script.left(initial + keys); });
    keeper.setDelay(delay);
    keeper.begin(path);

    QTimer typing;
    typing.setTimerType(Qt::PreciseTimer);
    QObject::connect(&typing, &QTimer::timeout, &keeper, [&] {
        ++keys;
        keeper.noteChange();
        if (!report(keys))
            std::_Exit(4);
    });
    if (!report(0))
        return 4;
    typing.start(qMax(period, 1));
    return app.exec();
}
