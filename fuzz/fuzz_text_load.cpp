// Any bytes as a record's text file: the pane's text has one line break for
// every CR LF, lone CR and lone LF, and no CR or NUL of its own (a NUL shows
// as its mark and the text goes on after it); saved again it is CR LF throughout, and loading that save gives
// the same text, so opening and saving a record never changes its text.

#include "fuzz_check.h"
#include "recordtext.h"

#include <cstdint>

namespace {

qsizetype lineBreaks(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = store::textFromBytes(bytes);
    FUZZ_CHECK(!text.contains(u'\r') && !text.contains(QChar(0)), "CR or NUL in '%s'", shown(text).constData());
    FUZZ_CHECK(text.count(u'\n') == lineBreaks(bytes), "%lld line breaks from %lld", static_cast<long long>(text.count(u'\n')),
               static_cast<long long>(lineBreaks(bytes)));

    const QByteArray saved = store::bytesFromText(text);
    for (qsizetype i = 0; i < saved.size(); ++i) {
        FUZZ_CHECK(saved[i] != '\r' || (i + 1 < saved.size() && saved[i + 1] == '\n'), "lone CR saved at %lld",
                   static_cast<long long>(i));
        FUZZ_CHECK(saved[i] != '\n' || (i > 0 && saved[i - 1] == '\r'), "lone LF saved at %lld",
                   static_cast<long long>(i));
    }
    const QString reloaded = store::textFromBytes(saved);
    FUZZ_CHECK(reloaded == text, "loaded '%s'\nsaved and reloaded '%s'", shown(text).constData(),
               shown(reloaded).constData());
    return 0;
}
