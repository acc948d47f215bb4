#include "drafts.h"

#include "filesystem.h"
#include "recordtext.h"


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
    const QByteArrayView suffix(kDraftSuffix.data(), kDraftSuffix.size());
    return listDrafts(folder, dataFolder, fs::namesEndingWith(fs::FilePath(folder), suffix));
}

std::vector<Draft> listDrafts(const QString &folder, const fs::FilePath &dataFolder,
                              const std::vector<QByteArray> &names)
{
    std::vector<Draft> drafts;
    const fs::FilePath draftFolder(folder);
    const QByteArrayView suffix(kDraftSuffix.data(), kDraftSuffix.size());
    // By the names' bytes: a record whose name is not UTF-8 has its draft
    // offered like any other.
    for (const QByteArray &name : names) {
        if (!name.endsWith(suffix))
            continue;
        const fs::FilePath path = draftFolder + name;
        // The program only ever writes regular files here; anything else
        // with such a name was put there by someone else.
        const std::optional<QDateTime> written = fs::regularFileWritten(path);
        if (!written)
            continue;
        const fs::ReadResult file = fs::readRegularFile(path, store::kMaxTextBytes);
        if (file.status != fs::ReadStatus::Ok)
            continue;
        QByteArray settingsName = name.chopped(suffix.size());
        settingsName.append(kSettingsSuffix.data(), kSettingsSuffix.size());
        drafts.push_back({path, RecordFiles(dataFolder, std::move(settingsName)), store::textFromBytes(file.bytes),
                          *written});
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
