#include "draftowner.h"

#include "filesystem.h"
#include "recordtext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QLatin1String kLockSuffix(".lock");
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr qsizetype kMaxTailLength = 40;

// Makes every missing folder of path, each one private to the user.
bool makePrivateFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    QString made;
    const QStringList parts = clean.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        made += (i == 0 ? QString() : QStringLiteral("/")) + parts[i];
        if (made.isEmpty() || QFileInfo(made).isDir())
            continue;
        if (!QDir().mkdir(made, kPrivateFolder) && !QFileInfo(made).isDir())
            return false;
    }
    return true;
}

QString newName()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

QLockFile::LockError lockFolder(QLockFile &lock)
{
    // Only the process being gone makes a window's lock stale: a window may
    // stay open for weeks.
    lock.setStaleLockTime(0);
    lock.tryLock(0);
    return lock.error();
}

} // namespace

QString DraftOwner::stateFolder()
{
#ifdef Q_OS_WIN
    // %LOCALAPPDATA%: never roams to another machine.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvanta/");
#else
    // The XDG state folder is the place for what should outlive a restart
    // but belongs to this machine only; Qt 6.4 has no name for it yet.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Morvanta/");
#endif
}

QString DraftOwner::journalFolder(const QString &basePath)
{
    QString path = QFileInfo(basePath).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(basePath).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex().left(16);
    // The folder's name makes the place readable to a user who looks;
    // the hash keeps two journals of the same name apart.
    QString tail;
    for (const QChar c : QFileInfo(path).fileName().left(kMaxTailLength))
        tail += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return stateFolder() + QStringLiteral("drafts/") + QString::fromLatin1(hash)
        + (tail.isEmpty() ? QString() : u'-' + tail) + u'/';
}

DraftOwner::DraftOwner(const QString &basePath)
    : basePath(basePath), folder(journalFolder(basePath)), ownName(newName()),
      lock(folder + ownName + kLockSuffix)
{
    // Without the folder no draft can be written, and the window says so
    // when the first one fails.
    if (makePrivateFolders(folder + ownName))
        lockFolder(lock);
}

DraftOwner::~DraftOwner()
{
    // A folder left with drafts waits for the next window; an empty one goes.
    QDir().rmdir(folder + ownName);
}

fs::FilePath DraftOwner::draftPath(const RecordFiles &record) const
{
    return journal::draftPath(fs::FilePath(folder + ownName + u'/'), record);
}

void DraftOwner::moveOldDrafts(const std::vector<journal::Draft> &old)
{
    if (old.empty())
        return;
    const QString moved = folder + newName() + u'/';
    if (!makePrivateFolders(moved))
        return;
    for (const journal::Draft &draft : old) {
        const fs::FilePath target = moved + QString::fromUtf8(draft.path.fileName());
        const fs::ReadResult bytes = fs::readRegularFile(draft.path, store::kMaxTextBytes);
        // Removed from the data folder only once it is safe here.
        if (bytes.status != fs::ReadStatus::Ok
            || fs::writeFileAtomically(target, bytes.bytes) != fs::WriteResult::Ok)
            continue;
        QFile file(target.toString());
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(draft.written, QFileDevice::FileModificationTime);
        journal::removeDraft(draft.path);
    }
}

std::optional<journal::Draft> DraftOwner::offer(const journal::DraftQuestion &take)
{
    const QString data = basePath + QStringLiteral("Data/");
    moveOldDrafts(journal::listDrafts(data, fs::FilePath(data)));
    return offerOwn(take);
}

std::optional<journal::Draft> DraftOwner::offer(const journal::DraftQuestion &take,
                                                const std::vector<QByteArray> &dataNames)
{
    const QString data = basePath + QStringLiteral("Data/");
    moveOldDrafts(journal::listDrafts(data, fs::FilePath(data), dataNames));
    return offerOwn(take);
}

std::optional<journal::Draft> DraftOwner::offerOwn(const journal::DraftQuestion &take)
{
    const fs::FilePath data(basePath + QStringLiteral("Data/"));
    std::vector<journal::Draft> drafts;
    std::vector<std::unique_ptr<QLockFile>> held;
    std::vector<QString> adopted;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name == ownName || it.fileInfo().isSymLink())
            continue;
        // A window that runs keeps its drafts; one that is gone left its
        // lock stale, and they are ours while we hold it.
        auto other = std::make_unique<QLockFile>(folder + name + kLockSuffix);
        if (lockFolder(*other) != QLockFile::NoError)
            continue;
        for (journal::Draft &draft : journal::listDrafts(folder + name + u'/', data))
            drafts.push_back(std::move(draft));
        held.push_back(std::move(other));
        adopted.push_back(folder + name);
    }
    std::optional<journal::Draft> taken = journal::offerDrafts(std::move(drafts), take);
    for (const QString &path : adopted)
        QDir().rmdir(path);
    return taken;
}
