#include "exportescaper.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace exportescaper {

namespace {

// What each byte is to the one pass over a text: copied as it is (in runs),
// replaced, the first byte of a longer UTF-8 sequence, or no part of valid
// UTF-8 at all.
enum ByteClass : unsigned char { Copy, Replace, Lead2, Lead3, Lead4, Invalid };

struct ByteTable
{
    std::array<ByteClass, 256> byteClass{};
    std::array<QByteArray, 256> replacement;
    // The most bytes one byte of a text becomes.
    qsizetype longest = 1;
};

ByteTable makeTable(Target target)
{
    ByteTable t;
    for (int c = 0x80; c < 0x100; ++c)
        t.byteClass[size_t(c)] = Invalid;
    // C0 and C1 would start overlong sequences; F5 and above, code points
    // past U+10FFFF.
    for (int c = 0xC2; c < 0xE0; ++c)
        t.byteClass[size_t(c)] = Lead2;
    for (int c = 0xE0; c < 0xF0; ++c)
        t.byteClass[size_t(c)] = Lead3;
    for (int c = 0xF0; c < 0xF5; ++c)
        t.byteClass[size_t(c)] = Lead4;
    t.byteClass['\r'] = t.byteClass['\n'] = Replace;
    if (target == Target::Plain) {
        // A lone CR or LF becomes CR LF.
        t.longest = 2;
        return t;
    }
    // Markup characters, and the control characters a page may not hold as
    // they are, by number.
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\r' && c != '\n') {
            t.byteClass[size_t(c)] = Replace;
            t.replacement[size_t(c)] = "&#x" + QByteArray::number(c, 16).toUpper() + ';';
        }
    }
    t.byteClass[0x7F] = Replace;
    t.replacement[0x7F] = "&#x7F;";
    const std::pair<char, const char *> markup[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
    };
    for (const auto &[c, text] : markup) {
        t.byteClass[size_t(c)] = Replace;
        t.replacement[size_t(c)] = text;
    }
    for (const QByteArray &r : t.replacement)
        t.longest = std::max(t.longest, r.size());
    return t;
}

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Skips from p over what append() copies as it is: ASCII the target does not
// replace, and whole valid two-byte characters (most of a Cyrillic text),
// sixteen bytes at a time. Stops at the first byte that needs a closer look
// (a line break, a character to escape, a longer or invalid sequence) and
// never inside a character, or where fewer than sixteen bytes are left.
const unsigned char *skipPlain(const unsigned char *p, const unsigned char *end, Target target)
{
#if defined(__SSE2__) || defined(_M_X64)
    // Bytes compare as signed: 0x80 to 0xBF are -128 to -65, 0xC2 to 0xDF
    // are -62 to -33.
    const __m128i belowLead = _mm_set1_epi8(char(0xC0));
    const __m128i aboveC1 = _mm_set1_epi8(char(0xC1));
    const __m128i pastLead2 = _mm_set1_epi8(char(0xE0));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i control = _mm_set1_epi8(0x20);
    const __m128i minusOne = _mm_set1_epi8(-1);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i quot = _mm_set1_epi8('"');
    const __m128i apos = _mm_set1_epi8('\'');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        const unsigned continuation = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, belowLead)));
        const unsigned lead =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, aboveC1), _mm_cmplt_epi8(v, pastLead2))));
        __m128i replaced = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        if (target == Target::Html) {
            // Every control character, tabs too: the closer look copies
            // those it keeps.
            replaced = _mm_or_si128(replaced, _mm_and_si128(_mm_cmpgt_epi8(v, minusOne),
                                                            _mm_cmplt_epi8(v, control)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, amp)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)));
            replaced = _mm_or_si128(replaced, _mm_or_si128(_mm_cmpeq_epi8(v, quot), _mm_cmpeq_epi8(v, apos)));
        }
        const unsigned other = high & ~continuation & ~lead;
        // Each lead byte followed by a continuation byte and no continuation
        // byte without one; a lead in the last place has its continuation in
        // the next block.
        const unsigned stop = unsigned(_mm_movemask_epi8(replaced)) | other | (continuation ^ ((lead << 1) & 0xFFFFu));
        if (stop == 0) {
            p += (lead & 0x8000u) ? 15 : 16;
            continue;
        }
        unsigned at = unsigned(std::countr_zero(stop));
        // A lead byte just before the stop starts no whole character.
        if (at > 0 && (lead & (1u << (at - 1))))
            --at;
        return p + at;
    }
#else
    Q_UNUSED(end);
    Q_UNUSED(target);
#endif
    return p;
}

// The length of the whole, valid UTF-8 sequence that starts at p with a lead
// byte of its class; 0 when it is cut short, overlong, a surrogate or past
// U+10FFFF.
inline qsizetype validSequence(const unsigned char *p, const unsigned char *end, ByteClass lead)
{
    switch (lead) {
    case Lead2:
        return end - p >= 2 && continuation(p[1]) ? 2 : 0;
    case Lead3: {
        if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        const char32_t cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? 0 : 3;
    }
    case Lead4: {
        if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        const char32_t cp =
            ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        return cp < 0x10000 || cp > 0x10FFFF ? 0 : 4;
    }
    default:
        return 0;
    }
}

const ByteTable &tableFor(Target target)
{
    static const ByteTable html = makeTable(Target::Html);
    static const ByteTable plain = makeTable(Target::Plain);
    return target == Target::Html ? html : plain;
}

// Skips from p over every byte append() copies as it is: skipPlain()'s
// blocks, then near the end, and past what skipPlain() leaves, the two runs
// that make up almost all of a text, each in a loop of its own: two-byte
// characters (Cyrillic), two bytes at a time, and bytes copied as they are.
const unsigned char *skipCopied(const unsigned char *p, const unsigned char *end, const ByteTable &table,
                                Target target)
{
    p = skipPlain(p, end, target);
    while (end - p >= 2) {
        quint16 pair;
        std::memcpy(&pair, p, 2);
        pair = qFromLittleEndian(pair);
        // 110xxxxx 10xxxxxx, the lead byte C2 or above.
        if ((pair & 0xC0E0) != 0x80C0 || (pair & 0x1E) == 0)
            break;
        p += 2;
    }
    while (p < end && table.byteClass[*p] == Copy)
        ++p;
    return p;
}

// Writes through a plain pointer into room made beforehand.
struct Output
{
    char *to;

    // An empty text has no bytes at all, not even an address to copy
    // nothing from.
    void put(const void *from, qsizetype n)
    {
        if (n == 0)
            return;
        std::memcpy(to, from, size_t(n));
        to += n;
    }
};

} // namespace

bool append(QByteArray &out, QByteArrayView bytes, Target target, const QByteArray &lineBreak)
{
    const ByteTable &table = tableFor(target);
    const qsizetype mark = out.size();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const unsigned char *run = p;
    // Room for the worst case, every byte replaced.
    out.resize(mark + bytes.size() * table.longest);
    Output o{out.data() + mark};
    while ((p = skipCopied(p, end, table, target)) != end) {
        const ByteClass c = table.byteClass[*p];
        if (c == Lead2 || c == Lead3 || c == Lead4) {
            const qsizetype length = validSequence(p, end, c);
            if (length == 0)
                break;
            p += length;
            continue;
        }
        if (c != Replace)
            break; // no part of valid UTF-8
        o.put(run, p - run);
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && end - p > 1 && p[1] == '\n')
                ++p;
            o.put(lineBreak.constData(), lineBreak.size());
        } else {
            o.put(table.replacement[*p].constData(), table.replacement[*p].size());
        }
        run = ++p;
    }
    if (p != end) {
        out.truncate(mark);
        return false;
    }
    o.put(run, p - run);
    out.truncate(o.to - out.constData());
    return true;
}

} // namespace exportescaper
