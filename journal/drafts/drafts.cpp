#include "drafts.h"

#include "filesystem.h"
#include "recordtext.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace journal {

namespace {

const QLatin1String kDraftSuffix(".draft");
const QLatin1String kSettingsSuffix(".ini");

} // namespace

fs::FilePath draftPath(const fs::FilePath &folder, const RecordFiles &record)
{
    // The settings file's name as its bytes, so that a name that is not
    // UTF-8 keeps a draft of its own.
    QByteArray name = record.settingsPath().fileName();
    name.chop(kSettingsSuffix.size());
    name.append(kDraftSuffix.data(), kDraftSuffix.size());
    return folder + name;
}

bool writeDraft(const fs::FilePath &path, const QString &text)
{
    const QByteArray bytes = store::bytesFromText(text);
    // A draft too large to be read back could never be offered: better
    // reported as not kept than kept in vain.
    if (bytes.size() > store::kMaxTextBytes)
        return false;
    return fs::writeFileAtomically(path, bytes) == fs::WriteResult::Ok;
}

bool removeDraft(const fs::FilePath &path)
{
    // A write killed halfway leaves a copy of the private text behind.
    fs::removeTemporaryFilesOf(path);
    return fs::removeFile(path) != fs::RemoveResult::Failed;
}

std::vector<Draft> listDrafts(const QString &folder, const fs::FilePath &dataFolder)
{
    std::vector<Draft> drafts;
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
        const fs::FilePath path(it.filePath());
        const fs::ReadResult file = fs::readRegularFile(path, store::kMaxTextBytes);
        if (file.status != fs::ReadStatus::Ok)
            continue;
        const QString stamp = name.chopped(kDraftSuffix.size());
        drafts.push_back({path, RecordFiles(dataFolder, (stamp + kSettingsSuffix).toUtf8()),
                          store::textFromBytes(file.bytes),
                          info.lastModified()});
    }
    std::sort(drafts.begin(), drafts.end(), [](const Draft &a, const Draft &b) {
        if (a.written != b.written)
            return a.written > b.written;
        return a.path.native() > b.path.native();
    });
    return drafts;
}

DraftState draftState(const Draft &draft)
{
    if (!fs::nameTaken(draft.record.settingsPath()))
        return DraftState::ForDeletedRecord;
    const store::TextRead saved = store::readText(draft.record.textPath());
    switch (saved.status) {
    case store::TextStatus::Ok:
        return saved.text == draft.text ? DraftState::SameAsSaved : DraftState::ForRecord;
    case store::TextStatus::Missing:
        return draft.text.isEmpty() ? DraftState::SameAsSaved : DraftState::ForRecord;
    case store::TextStatus::Unreadable:
        break;
    }
    return DraftState::ForRecord;
}

std::optional<Draft> offerDrafts(std::vector<Draft> drafts, const DraftQuestion &take)
{
    std::sort(drafts.begin(), drafts.end(), [](const Draft &a, const Draft &b) {
        if (a.written != b.written)
            return a.written > b.written;
        return a.path.native() > b.path.native();
    });
    for (Draft &draft : drafts) {
        const DraftState state = draftState(draft);
        if (state != DraftState::SameAsSaved && take(draft, state))
            return std::move(draft);
        // One that cannot be removed is offered again at the next start.
        removeDraft(draft.path);
    }
    return std::nullopt;
}

} // namespace journal
