#include "journallock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A lock file that cannot be read (a copy killed between making it and
// writing its process into it) is taken to be stale only when it is this
// old: a copy starting at the same moment writes its process within it.
constexpr qint64 kUnreadableLockAgeMs = 10000;

// While it lives, files this process makes are private from their first
// moment: the lock file is made by Qt with the rights the umask leaves,
// and setting them afterwards would let it stand open for a moment. The
// umask belongs to the whole process, but every file the program makes is
// private anyway, so nothing made meanwhile on another thread loses a right
// it should have had.
class PrivateFiles
{
public:
#ifdef Q_OS_UNIX
    PrivateFiles() : old(::umask(S_IRWXG | S_IRWXO)) {}
    ~PrivateFiles() { ::umask(old); }

private:
    mode_t old;
#endif
};

} // namespace

JournalLock::JournalLock(const QString &dataFolder) : file(dataFolder + fileName())
{
    // A copy that holds the journal holds it for as long as it runs; only
    // its process being gone makes the lock stale, never its age.
    file.setStaleLockTime(0);
}

QString JournalLock::fileName()
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    const QByteArray id = QCryptographicHash::hash(machine, QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral(".morvanta-lock-") + QString::fromLatin1(id);
}

JournalLock::State JournalLock::tryLock()
{
    if (file.isLocked())
        return State::Held;
    [[maybe_unused]] PrivateFiles privateFiles;
    if (!file.tryLock(0)) {
        if (file.error() != QLockFile::LockFailedError)
            return State::Unavailable;
        qint64 pid = 0;
        QString host, app;
        if (file.getLockInfo(&pid, &host, &app))
            return State::HeldElsewhere;
        const QDateTime made = QFileInfo(file.fileName()).lastModified().toUTC();
        if (!made.isValid() || qAbs(made.msecsTo(QDateTime::currentDateTimeUtc())) < kUnreadableLockAgeMs)
            return State::HeldElsewhere;
        // Refused while a running copy holds the file's system lock.
        if (!file.removeStaleLockFile() || !file.tryLock(0))
            return file.error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
    }
    // What it holds (a process number, a machine name) is nobody else's
    // business either.
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return State::Held;
}
