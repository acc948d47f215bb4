#include "drafts.h"

#include "filesystem.h"
#include "journalstore.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace journal {

namespace {

const QLatin1String kDraftSuffix(".draft");
const QLatin1String kSettingsSuffix(".ini");

} // namespace

QString draftPath(const TDreamRecord &record)
{
    return record.IniPath().chopped(kSettingsSuffix.size()) + kDraftSuffix;
}

bool writeDraft(const QString &path, const QString &text)
{
    const QByteArray bytes = bytesFromText(text);
    // A draft too large to be read back could never be offered: better
    // reported as not kept than kept in vain.
    if (bytes.size() > kMaxTextBytes)
        return false;
    return fs::writeFileAtomically(path, bytes) == fs::WriteResult::Ok;
}

bool removeDraft(const QString &path)
{
    // A write killed halfway leaves a copy of the private text behind.
    fs::removeTemporaryFilesOf(path);
    return fs::removeFile(path) != fs::RemoveResult::Failed;
}

std::vector<Draft> listDrafts(const QString &basePath)
{
    std::vector<Draft> drafts;
    const QString folder = dataFolder(basePath);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(kDraftSuffix, Qt::CaseSensitive))
            continue;
        // The program only ever writes regular files here; anything else
        // with such a name was put there by someone else.
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        const fs::ReadResult file = fs::readRegularFile(it.filePath(), kMaxTextBytes);
        if (file.status != fs::ReadStatus::Ok)
            continue;
        const QString stamp = name.chopped(kDraftSuffix.size());
        drafts.push_back({it.filePath(), recordPaths(basePath, stamp), textFromBytes(file.bytes),
                          info.lastModified()});
    }
    std::sort(drafts.begin(), drafts.end(), [](const Draft &a, const Draft &b) {
        if (a.written != b.written)
            return a.written > b.written;
        return a.path > b.path;
    });
    return drafts;
}

DraftState draftState(const Draft &draft)
{
    if (!fs::nameTaken(draft.record.IniPath()))
        return DraftState::ForDeletedRecord;
    const TextRead saved = readText(draft.record.TextPath());
    switch (saved.status) {
    case TextStatus::Ok:
        return saved.text == draft.text ? DraftState::SameAsSaved : DraftState::ForRecord;
    case TextStatus::Missing:
        return draft.text.isEmpty() ? DraftState::SameAsSaved : DraftState::ForRecord;
    case TextStatus::Unreadable:
        break;
    }
    return DraftState::ForRecord;
}

std::optional<Draft> offerDrafts(const QString &basePath, const DraftQuestion &take)
{
    for (Draft &draft : listDrafts(basePath)) {
        const DraftState state = draftState(draft);
        if (state != DraftState::SameAsSaved && take(draft, state))
            return std::move(draft);
        // One that cannot be removed is offered again at the next start.
        removeDraft(draft.path);
    }
    return std::nullopt;
}

} // namespace journal
