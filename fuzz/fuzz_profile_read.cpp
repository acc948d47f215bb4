// Any bytes as a record's settings file, read as the list reads it: nothing
// crashes or reads outside the file, a field never comes back longer than
// 1023 bytes, never holds a NUL or a line break, and reading the three keys
// in one pass gives what reading each alone gives.

#include "encoding.h"
#include "fuzz_check.h"
#include "settingsfile.h"

#include <array>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = settingsfile::normalized(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    constexpr std::array<QByteArrayView, 3> keys = {"Title", "Perception", "Date"};
    const auto values = settingsfile::rawValues<3>(file, "Dream", keys);

    for (size_t i = 0; i < keys.size(); ++i) {
        const std::optional<QByteArrayView> raw = values[i];
        const std::optional<QByteArrayView> alone = settingsfile::rawValue(file, "dream", keys[i]);
        FUZZ_CHECK(raw.has_value() == alone.has_value() && (!raw || *raw == *alone),
                   "key %zu: one pass and a single lookup disagree", i);

        const QString text = settingsfile::fieldText(raw);
        if (!raw) {
            FUZZ_CHECK(text == settingsfile::kMissing, "a missing key reads as '%s'", shown(text).constData());
            continue;
        }
        FUZZ_CHECK(raw->data() >= file.constData() && raw->data() + raw->size() <= file.constData() + file.size(),
                   "the value lies outside the file");
        FUZZ_CHECK(!raw->contains('\r') && !raw->contains('\n'), "a value spans lines");
        FUZZ_CHECK(!text.contains(QChar(0)) && !text.contains(u'\r') && !text.contains(u'\n'),
                   "the field holds a NUL or a line break: %s", shown(text).constData());

        QByteArrayView bytes = *raw;
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            bytes = bytes.first(nul);
        if (encoding::isValidUtf8(bytes)) {
            // UTF-8 is cut on a character boundary, at most 3 bytes short.
            const QByteArray utf8 = text.toUtf8();
            FUZZ_CHECK(utf8.size() <= settingsfile::kMaxValueBytes, "%lld bytes read back",
                       static_cast<long long>(utf8.size()));
            FUZZ_CHECK(bytes.startsWith(utf8), "the field is not a prefix of the value");
            FUZZ_CHECK(utf8.size() == bytes.size() || utf8.size() > settingsfile::kMaxValueBytes - 4,
                       "cut at %lld of %lld bytes", static_cast<long long>(utf8.size()),
                       static_cast<long long>(bytes.size()));
        } else {
            // Windows-1251: one character per byte.
            FUZZ_CHECK(text.size() == qMin(bytes.size(), settingsfile::kMaxValueBytes), "%lld characters from %lld bytes",
                       static_cast<long long>(text.size()), static_cast<long long>(bytes.size()));
        }
    }
    return 0;
}
