#pragma once

#include "listing.h"
#include "settingsfile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace store {

// Reads the three fields of settings files for the listing. A journal has a
// handful of awareness texts: each is decoded once and its rows share one
// string.
class FieldReader
{
public:
    // folder is copied so that records made on different threads do not
    // share (and contend for) one reference count.
    explicit FieldReader(const fs::FilePath &folder)
        : folder(fs::FilePath::fromNative(QByteArray(folder.native().constData(), folder.native().size())))
    {
    }

    // Fills r, which holds nothing yet; bytes is null when the file could not
    // be read.
    void read(ListedRecord &r, QByteArray name, const QByteArrayView *bytes)
    {
        r.files = RecordFiles(folder, std::move(name));
        if (!bytes) {
            r.title = r.awareness = r.date = settingsfile::kMissing;
            return;
        }
        // No copy of the bytes unless they carry a byte order mark.
        const QByteArray file = settingsfile::normalized(QByteArray::fromRawData(bytes->data(), bytes->size()));
        static constexpr std::array<QByteArrayView, 3> keys = {"Title", "Perception", "Date"};
        const auto values = settingsfile::rawValues<3>(file, settingsfile::kSection, keys);
        r.title = settingsfile::fieldText(values[0]);
        r.awareness = awareness(values[1]);
        r.date = settingsfile::fieldText(values[2]);
    }

private:
    QString awareness(std::optional<QByteArrayView> raw)
    {
        if (!raw)
            return settingsfile::kMissing;
        for (const auto &[bytes, text] : known) {
            if (QByteArrayView(bytes) == *raw)
                return text;
        }
        QString text = settingsfile::fieldText(raw);
        // A journal of free-typed awareness texts is not searched for ever.
        if (known.size() < 16)
            known.emplace_back(raw->toByteArray(), text);
        return text;
    }

    fs::FilePath folder;
    std::vector<std::pair<QByteArray, QString>> known;
};

} // namespace store
