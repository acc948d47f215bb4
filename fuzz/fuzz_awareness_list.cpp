// Any bytes as the awareness list file: one option per line, where CR LF, CR
// and LF each end a line, a break at the very end adds no option, and a NUL
// ends the text; no option holds a line break, and together the options are
// the whole text but its breaks.

#include "awareness.h"
#include "encoding.h"
#include "fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList items = awareness::parseList(bytes);

    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes = bytes.first(nul);
    // Decoding keeps every CR and LF where it was; only a byte order mark goes.
    QString text = encoding::decode(bytes);
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++breaks;
    }
    const bool endsWithBreak = !text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r');
    const qsizetype expected = text.isEmpty() ? 0 : breaks + (endsWithBreak ? 0 : 1);
    FUZZ_CHECK(items.size() == expected, "%lld options, %lld lines", static_cast<long long>(items.size()),
               static_cast<long long>(expected));

    text.remove(u'\r');
    text.remove(u'\n');
    for (const QString &item : items)
        FUZZ_CHECK(!item.contains(u'\r') && !item.contains(u'\n') && !item.contains(QChar(0)),
                   "option '%s' holds a break", shown(item).constData());
    FUZZ_CHECK(items.join(QString()) == text, "the options are not the text");
    return 0;
}
