// The data folder's lock: who holds a journal, and what a second start or a
// crashed copy leaves behind; and the request that brings the running window
// to the front.

#include "journalclaim.h"
#include "journallock.h"
#include "journal.h"
#include "raisechannel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// How long a test waits for the other copy to hear a request before it
// fails: far longer than that takes on a busy machine.
constexpr int kPatienceMs = 30000;
// While set, rights given to the lock file after it was made are not given:
// what is left is what it had from its first moment.
bool lockRightsAsMade = false;

} // namespace

extern "C" int chmod(const char *path, mode_t mode) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *, mode_t)>(::dlsym(RTLD_NEXT, "chmod"));
    if (lockRightsAsMade && std::strstr(path, ".morvanta-lock-"))
        return 0;
    return real(path, mode);
}

namespace {

enum class Holder {
    Nobody,
    ThisProcess,     // a second window in the same process
    RunningProcess,  // another running copy
    CrashedProcess,  // a copy that died holding the lock
    EmptyOldFile,    // a copy killed between making the file and filling it
    EmptyNewFile,    // a copy filling the file right now
    OtherMachine,    // another machine's lock, come over with a synced folder
};

// A child process that takes the lock and keeps it until killed, or dies at
// once without letting it go.
class LockingChild
{
public:
    LockingChild(const QString &folder, bool crash)
    {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(ready[0]);
            auto *lock = new JournalLock(folder); // never destroyed: a crash unlocks nothing
            const char state = lock->tryLock() == JournalLock::State::Held ? 'y' : 'n';
            (void)!::write(ready[1], &state, 1);
            if (crash)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        QCOMPARE(::read(ready[0], &state, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(state, 'y');
        if (crash)
            reap();
    }

    ~LockingChild()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap();
        }
    }

    void reap()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    void kill()
    {
        ::kill(pid, SIGKILL);
        reap();
    }

private:
    pid_t pid = -1;
};

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(JournalLock::State)

class SharingLockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondStart_data();
    void secondStart();
    void crashedHolderIsTakenOverOnceGone();
    void lockIsPrivateUnlistedAndGoesAtExit();
    void lockIsPrivateFromItsFirstMoment_data();
    void lockIsPrivateFromItsFirstMoment();
    void noFolderNoLock();
    void raiseRequestReachesTheRunningCopy();
    void anythingElseIsDropped_data();
    void anythingElseIsDropped();
    void noRunningCopyNoRequest();
    void secondClaimRaisesTheFirst();

private:
    QTemporaryDir runtime;
};

void SharingLockTest::initTestCase()
{
    // The channel lives in the user's runtime folder, as in a desktop session.
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

void SharingLockTest::secondStart_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<JournalLock::State>("state");
    using S = JournalLock::State;
    QTest::newRow("nobody") << Holder::Nobody << S::Held;
    QTest::newRow("a window of this process") << Holder::ThisProcess << S::HeldElsewhere;
    QTest::newRow("a running copy") << Holder::RunningProcess << S::HeldElsewhere;
    QTest::newRow("a crashed copy") << Holder::CrashedProcess << S::Held;
    QTest::newRow("an empty lock a minute old") << Holder::EmptyOldFile << S::Held;
    QTest::newRow("an empty lock just made") << Holder::EmptyNewFile << S::HeldElsewhere;
    QTest::newRow("another machine's lock") << Holder::OtherMachine << S::Held;
}

void SharingLockTest::secondStart()
{
    QFETCH(Holder, holder);
    QFETCH(JournalLock::State, state);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString data = journal::Journal(base.path() + u'/').dataFolder().toString();
    QVERIFY(QDir().mkpath(data));
    QFile record(data + QStringLiteral("45000.ini"));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.close();
    const QString lockPath = data + JournalLock::fileName();

    std::unique_ptr<JournalLock> first;
    std::unique_ptr<LockingChild> child;
    switch (holder) {
    case Holder::Nobody:
        break;
    case Holder::ThisProcess:
        first = std::make_unique<JournalLock>(data);
        QCOMPARE(first->tryLock(), JournalLock::State::Held);
        break;
    case Holder::RunningProcess:
    case Holder::CrashedProcess:
        child = std::make_unique<LockingChild>(data, holder == Holder::CrashedProcess);
        QVERIFY(QFile::exists(lockPath));
        break;
    case Holder::EmptyOldFile:
    case Holder::EmptyNewFile: {
        QFile empty(lockPath);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        if (holder == Holder::EmptyOldFile) {
            const qint64 minuteAgo = QDateTime::currentSecsSinceEpoch() - 60;
            const utimbuf times{minuteAgo, minuteAgo};
            QCOMPARE(::utime(QFile::encodeName(lockPath).constData(), &times), 0);
        }
        break;
    }
    case Holder::OtherMachine: {
        QFile other(data + QStringLiteral(".morvanta-lock-0123456789ab"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray::number(::getpid()) + "\nmorvanta\nelsewhere\n");
        other.close();
        break;
    }
    }

    QStringList before = entries(data);
    JournalLock second(data);
    QCOMPARE(second.tryLock(), state);
    QCOMPARE(second.isHeld(), state == JournalLock::State::Held);

    // The second start changes nothing of what it does not hold; what it
    // takes over holds its own process now.
    if (!before.contains(JournalLock::fileName()))
        before.append(JournalLock::fileName());
    before.sort();
    QCOMPARE(entries(data), before);
    if (state == JournalLock::State::Held) {
        qint64 pid = 0;
        QString host, app;
        QVERIFY(QLockFile(lockPath).getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
}

void SharingLockTest::crashedHolderIsTakenOverOnceGone()
{
    QTemporaryDir base;
    const QString data = base.path() + u'/';
    LockingChild child(data, false);
    JournalLock lock(data);
    QCOMPARE(lock.tryLock(), JournalLock::State::HeldElsewhere);
    child.kill();
    QCOMPARE(lock.tryLock(), JournalLock::State::Held);
}

void SharingLockTest::lockIsPrivateUnlistedAndGoesAtExit()
{
    QTemporaryDir base;
    const QString data = journal::Journal(base.path() + u'/').dataFolder().toString();
    QVERIFY(QDir().mkpath(data));
    {
        JournalLock lock(data);
        QCOMPARE(lock.tryLock(), JournalLock::State::Held);
        const QFileInfo file(data + JournalLock::fileName());
        QVERIFY(file.isFile());
        QVERIFY(file.isHidden());
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(store::listRecords(base.path() + u'/').empty());
    }
    QCOMPARE(entries(data), QStringList());
}

void SharingLockTest::lockIsPrivateFromItsFirstMoment_data()
{
    QTest::addColumn<mode_t>("umask");
    QTest::newRow("000") << mode_t(0000);
    QTest::newRow("022") << mode_t(0022);
    QTest::newRow("077") << mode_t(0077);
}

void SharingLockTest::lockIsPrivateFromItsFirstMoment()
{
    QFETCH(mode_t, umask);
    QTemporaryDir base;
    const QString data = journal::Journal(base.path() + u'/').dataFolder().toString();
    QVERIFY(QDir().mkpath(data));
    const mode_t old = ::umask(umask);
    JournalLock lock(data);
    lockRightsAsMade = true;
    const JournalLock::State state = lock.tryLock();
    lockRightsAsMade = false;
    const mode_t after = ::umask(old);
    QCOMPARE(state, JournalLock::State::Held);
    QCOMPARE(after, umask);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(data + JournalLock::fileName()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void SharingLockTest::noFolderNoLock()
{
    QTemporaryDir base;
    JournalLock lock(base.path() + QStringLiteral("/Data/"));
    QCOMPARE(lock.tryLock(), JournalLock::State::Unavailable);
    QCOMPARE(entries(base.path()), QStringList());
}

void SharingLockTest::raiseRequestReachesTheRunningCopy()
{
    QTemporaryDir base;
    RaiseChannel running(base.path() + u'/');
    QVERIFY(running.listen());
    QSignalSpy raised(&running, &RaiseChannel::raiseRequested);
    QVERIFY(RaiseChannel::requestRaise(base.path() + u'/'));
    QVERIFY(raised.wait(kPatienceMs));
    QCOMPARE(raised.count(), 1);

    // Another journal's copy hears nothing of it: the next request for this
    // journal is the second it hears.
    QTemporaryDir other;
    QVERIFY(!RaiseChannel::requestRaise(other.path() + u'/'));
    QVERIFY(RaiseChannel::requestRaise(base.path() + u'/'));
    QVERIFY(raised.wait(kPatienceMs));
    QCOMPARE(raised.count(), 2);
}

void SharingLockTest::anythingElseIsDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("another word") << QByteArrayLiteral("close\n");
    QTest::newRow("the request and more") << QByteArrayLiteral("raise\nraise\n");
    QTest::newRow("half the request") << QByteArrayLiteral("rai");
    QTest::newRow("a flood") << QByteArray(1 << 20, 'r');
}

void SharingLockTest::anythingElseIsDropped()
{
    QFETCH(QByteArray, sent);
    QTemporaryDir base;
    RaiseChannel running(base.path() + u'/');
    QVERIFY(running.listen());
    QSignalSpy raised(&running, &RaiseChannel::raiseRequested);

    QLocalSocket client;
    client.connectToServer(RaiseChannel::address(base.path() + u'/'));
    QVERIFY(client.waitForConnected(2000));
    QSignalSpy dropped(&client, &QLocalSocket::disconnected);
    client.write(sent);
    client.flush();
    // The channel lets the client go: at once when it said anything else,
    // once its time is up when it said nothing or only part of the request.
    QVERIFY(dropped.wait(kPatienceMs));
    QCOMPARE(raised.count(), 0);

    // The channel still answers the real request afterwards.
    QVERIFY(RaiseChannel::requestRaise(base.path() + u'/'));
    QVERIFY(raised.wait(kPatienceMs));
}

void SharingLockTest::noRunningCopyNoRequest()
{
    // The socket of a copy that crashed: bound, nobody listening.
    QTemporaryDir base;
    const QByteArray address = QFile::encodeName(RaiseChannel::address(base.path() + u'/'));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    QVERIFY(size_t(address.size()) < sizeof name.sun_path);
    std::memcpy(name.sun_path, address.constData(), size_t(address.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&name), sizeof name), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QFile::decodeName(address)));

    QVERIFY(!RaiseChannel::requestRaise(base.path() + u'/'));
    RaiseChannel next(base.path() + u'/');
    QVERIFY(next.listen());
    QSignalSpy raised(&next, &RaiseChannel::raiseRequested);
    QVERIFY(RaiseChannel::requestRaise(base.path() + u'/'));
    QVERIFY(raised.wait(kPatienceMs));
}

void SharingLockTest::secondClaimRaisesTheFirst()
{
    QTemporaryDir base;
    const QString data = base.path() + u'/';
    JournalClaim first(data);
    QVERIFY(first.claim());
    QVERIFY(first.isLocked());
    QSignalSpy raised(&first, &JournalClaim::raiseRequested);

    JournalClaim second(data);
    QVERIFY(!second.claim());
    QVERIFY(!second.isLocked());
    QVERIFY(raised.wait(kPatienceMs));

    // A start that gave way leaves the holder's lock alone when it ends.
    const QString lockFile = data + JournalLock::fileName();
    {
        JournalClaim gone(data);
        QVERIFY(!gone.claim());
    }
    QVERIFY(QFile::exists(lockFile));
    QVERIFY(first.isLocked());
}

QTEST_GUILESS_MAIN(SharingLockTest)
#include "sharing_lock.moc"
