#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The bytes of a record's field or text as an export holds them: line breaks
// made one kind, markup escaped for a page, in one pass that also checks the
// bytes are valid UTF-8. Ahead of anything that needs a closer look it skips
// sixteen bytes at a time with SSE2 where the processor has it.
namespace exportescaper {

enum class Target { Html, Plain };

// Appends bytes to out, each line break (CR LF, CR, LF) made lineBreak and
// each character the target escapes replaced, checking that the bytes are
// valid UTF-8, as the store decides it. When they are not, out is left as it
// was and the answer is false.
bool append(QByteArray &out, QByteArrayView bytes, Target target, const QByteArray &lineBreak);

} // namespace exportescaper
