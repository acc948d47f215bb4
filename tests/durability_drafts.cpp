// Crash loop for drafts: a child types into an edit whose draft is kept as
// the window keeps it and is killed at random moments. After every kill the
// draft is whole (the text as it stood at one moment, never cut) and holds
// everything typed up to the draft delay before the kill.

#include "draft_typing.h"
#include "recordtext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using draft_typing::Keystroke;

struct Scenario
{
    std::string name;
    int delayMs;    // the draft delay the child uses
    int periodMs;   // one key every so often
    int initial;    // characters the edit starts with
    int killFromMs; // the kill lands this long after the first key...
    int killToMs;   // ...at the latest this long
    int budgetMs;   // trials go on while this much time has not passed
    // How much later than the delay the draft may be: the write itself and
    // a busy machine's late timers.
    int slackMs;
};

const Scenario kScenarios[] = {
    // The window's own delay, a typist's pace: what a kill costs the user.
    {"TypingAtTheWindowsDelay", 2000, 10, 2000, 300, 5000, 30000, 1500},
    // A text of a megabyte written back to back: kills land inside writes.
    {"KillsDuringLongWrites", 20, 2, 350000, 20, 600, 20000, 3000},
};

void PrintTo(const Scenario &s, std::ostream *out)
{
    *out << s.name;
}

QByteArray readAll(const QString &path, bool &exists)
{
    QFile file(path);
    exists = file.open(QIODevice::ReadOnly);
    return exists ? file.readAll() : QByteArray();
}

// Reads the child's keystrokes until the deadline (0: what is there now),
// its end, or, with firstOnly, its first report.
void collect(int fd, std::int64_t deadline, std::vector<Keystroke> &keys, QByteArray &partial,
             bool firstOnly = false)
{
    while (!(firstOnly && !keys.empty())) {
        const std::int64_t left = deadline - draft_typing::monotonicNanoseconds();
        if (deadline && left <= 0)
            return;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, deadline ? int(qMax<std::int64_t>(1, left / 1000000)) : 0);
        if (polled <= 0)
            return;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        partial.append(buffer, n);
        while (partial.size() >= qsizetype(sizeof(Keystroke))) {
            Keystroke k;
            std::memcpy(&k, partial.constData(), sizeof k);
            keys.push_back(k);
            partial.remove(0, sizeof k);
        }
    }
}

class DraftCrashLoop : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(DraftCrashLoop, KilledTypistLeavesAWholeDraftThatIsAtMostTheDelayBehind)
{
    const Scenario &s = GetParam();
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString data = base.path() + QStringLiteral("/Data/");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString draft = data + QStringLiteral("45000,5123.draft");

    QByteArray program = QByteArrayLiteral(DURABILITY_TYPIST);
    QByteArray draftArg = QFile::encodeName(draft);
    QByteArray delayArg = QByteArray::number(s.delayMs);
    QByteArray periodArg = QByteArray::number(s.periodMs);
    QByteArray initialArg = QByteArray::number(s.initial);
    char *argv[] = {program.data(), draftArg.data(), delayArg.data(), periodArg.data(), initialArg.data(),
                    nullptr};

    const QString script = draft_typing::script(s.initial + 60 * 1000 / s.periodMs);

    QRandomGenerator random(20240305);
    QElapsedTimer clock;
    clock.start();
    int trials = 0;
    int cut = 0;
    int found = 0;
    int strays = 0;
    double worstLagMs = 0;
    while (clock.elapsed() < s.budgetMs || trials < 3) {
        QFile::remove(draft);
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(pipeFds[1]);

        std::vector<Keystroke> keys;
        QByteArray partial;
        collect(pipeFds[0], draft_typing::monotonicNanoseconds() + 30 * 1000000000LL, keys, partial, true);
        if (keys.empty()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(pipeFds[0]);
            FAIL() << "the typist never started";
        }
        const std::int64_t after = std::int64_t(random.bounded(s.killFromMs, s.killToMs)) * 1000000;
        collect(pipeFds[0], keys.front().nanoseconds + after, keys, partial);
        const std::int64_t killedAt = draft_typing::monotonicNanoseconds();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        collect(pipeFds[0], 0, keys, partial);
        ::close(pipeFds[0]);
        ++trials;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the typist ended on its own (status " << status << ")";

        bool exists = false;
        const QByteArray bytes = readAll(draft, exists);
        qsizetype held = -1; // keys the draft holds; -1: no draft
        if (exists) {
            ++found;
            const qsizetype size = store::textFromBytes(bytes).size();
            if (size < s.initial || size > script.size()
                || bytes != store::bytesFromText(script.left(size))) {
                ++cut;
                ADD_FAILURE() << "trial " << trials << ": the draft holds " << bytes.size()
                              << " bytes that are not the text at any moment";
                continue;
            }
            held = size - s.initial;
        }
        // The first key the draft lacks, and how long before the kill it came.
        const auto missing = std::find_if(keys.begin(), keys.end(),
                                          [&](const Keystroke &k) { return k.keys > qMax<qsizetype>(held, 0); });
        if (missing != keys.end()) {
            const double lagMs = double(killedAt - missing->nanoseconds) / 1e6;
            worstLagMs = std::max(worstLagMs, lagMs);
            EXPECT_LE(lagMs, s.delayMs + s.slackMs)
                << "trial " << trials << ": key " << missing->keys << " was typed " << lagMs
                << " ms before the kill and is not in the draft (" << held << " keys are)";
        }

        // A kill during a write may leave the writer's temporary file; it
        // must never pass for a record or a draft.
        for (const QString &name : QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot)) {
            if (data + name == draft)
                continue;
            ++strays;
            EXPECT_FALSE(name.endsWith(QLatin1String(".ini")) || name.endsWith(QLatin1String(".draft")))
                << name.toStdString();
            QFile::remove(data + name);
        }
    }
    std::printf("%s: kill trials: %d, drafts found: %d, cut: %d, worst age of a key missing from the "
                "draft: %.0f ms (delay %d ms), stray temporary files: %d\n",
                s.name.c_str(), trials, found, cut, worstLagMs, s.delayMs, strays);
    ::testing::Test::RecordProperty("kill_trials", trials);
    ::testing::Test::RecordProperty("drafts_cut", cut);
    EXPECT_EQ(cut, 0);
    EXPECT_GT(found, 0) << "no kill came late enough to find a draft";
}

INSTANTIATE_TEST_SUITE_P(Typing, DraftCrashLoop, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return info.param.name; });

} // namespace
