#include "journalstore.h"

#include "apperror.h"
#include "encoding.h"
#include "filesystem.h"
#include "profile.h"
#include "stamp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <array>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace journal {

namespace {

const QByteArray kDream = QByteArrayLiteral("Dream");
constexpr std::array<QByteArrayView, 3> kKeys = {"Title", "Perception", "Date"};

ListedRecord recordFromBytes(const QString &folder, QString name, const QByteArray *bytes)
{
    ListedRecord r{TDreamRecord(folder, std::move(name)), profile::kMissing, profile::kMissing,
                   profile::kMissing};
    if (!bytes)
        return r;
    const QByteArray file = profile::normalized(*bytes);
    const auto values = profile::rawValues<3>(file, kDream, kKeys);
    r.title = profile::fieldText(values[0]);
    r.perception = profile::fieldText(values[1]);
    r.date = profile::fieldText(values[2]);
    return r;
}

#ifdef Q_OS_UNIX

// Reads one settings file relative to the open data folder. Only regular
// files are read: a FIFO or a device in the folder is never opened for
// reading, so it cannot block the program.
bool readSettings(int dirFd, const char *name, unsigned char type, QByteArray &buffer)
{
    if (type != DT_REG) {
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    qsizetype filled = 0;
    bool ok = true;
    for (;;) {
        if (filled == buffer.size()) {
            if (filled > profile::kMaxFileBytes) {
                ok = false;
                break;
            }
            buffer.resize(qMin<qsizetype>(profile::kMaxFileBytes + 1, buffer.size() * 2));
        }
        const ssize_t n = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        filled += n;
    }
    ::close(fd);
    if (ok)
        buffer.truncate(filled);
    return ok;
}

#endif

} // namespace

QString dataFolder(const QString &basePath)
{
    return basePath + QLatin1String("Data/");
}

void makeDataFolder(const QString &basePath)
{
    fs::makeFolder(basePath + QLatin1String("Data"));
}

std::vector<ListedRecord> listRecords(const QString &basePath)
{
    std::vector<ListedRecord> records;
    const QString folder = dataFolder(basePath);
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return records;
    const int dirFd = ::dirfd(dir);
    QByteArray buffer(4096, Qt::Uninitialized);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.endsWith(".ini"))
            continue;
        buffer.resize(qMax<qsizetype>(buffer.capacity(), 4096));
        const bool read = readSettings(dirFd, entry->d_name, entry->d_type, buffer);
        records.push_back(recordFromBytes(folder, QFile::decodeName(name.toByteArray()),
                                          read ? &buffer : nullptr));
    }
    ::closedir(dir);
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(QLatin1String(".ini"), Qt::CaseSensitive))
            continue;
        const fs::ReadResult file = fs::readRegularFile(it.filePath(), profile::kMaxFileBytes);
        records.push_back(recordFromBytes(folder, name,
                                          file.status == fs::ReadStatus::Ok ? &file.bytes : nullptr));
    }
#endif
    return records;
}

TDreamRecord recordPaths(const QString &basePath, const QString &stamp)
{
    return TDreamRecord(dataFolder(basePath), stamp + QLatin1String(".ini"));
}

TDreamRecord freeRecordPaths(const QString &basePath, double moment, QChar decimalSeparator)
{
    // Only a folder stuffed with consecutive stamps could exhaust this.
    TDreamRecord paths;
    for (int i = 0; i < 100000; ++i) {
        paths = recordPaths(basePath, moment::stamp(moment + i * moment::kMillisecond, decimalSeparator));
        if (!fs::nameTaken(paths.IniPath()) && !fs::nameTaken(paths.TextPath()))
            return paths;
    }
    throw AppError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(paths.IniPath())));
}

DeleteResult deleteRecord(const TDreamRecord &record)
{
    if (fs::removeFile(record.IniPath()) == fs::RemoveResult::Failed)
        return {DeleteFailure::Settings, record.IniPath()};
    if (fs::removeFile(record.TextPath()) == fs::RemoveResult::Failed)
        return {DeleteFailure::Text, record.TextPath()};
    return {};
}

QString textFromBytes(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    QString text = encoding::decode(bytes);
    if (!text.contains(u'\r'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray bytesFromText(const QString &text)
{
    QString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            crlf += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            crlf += c;
        }
    }
    // Reading drops a byte order mark, so a text that begins with U+FEFF
    // gets one of its own before it.
    if (crlf.startsWith(QChar(0xFEFF)))
        crlf.prepend(QChar(0xFEFF));
    return encoding::encode(crlf);
}

TextRead readText(const QString &textPath)
{
    const fs::ReadResult file = fs::readRegularFile(textPath, kMaxTextBytes);
    switch (file.status) {
    case fs::ReadStatus::Ok:
        return {TextStatus::Ok, textFromBytes(file.bytes)};
    case fs::ReadStatus::Missing:
        return {TextStatus::Missing, {}};
    default:
        return {TextStatus::Unreadable, {}};
    }
}

void writeText(const QString &textPath, const QString &text)
{
    switch (fs::writeFileAtomically(textPath, bytesFromText(text))) {
    case fs::WriteResult::Ok:
        return;
    case fs::WriteResult::CannotCreate:
        throw AppError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(textPath)));
    case fs::WriteResult::WriteFailed:
        throw AppError(QStringLiteral("Stream write error"));
    }
}

} // namespace journal
