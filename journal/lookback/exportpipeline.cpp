#include "exportpipeline.h"

#include "exportwriter.h"
#include "filesystem.h"
#include "recordtext.h"

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace exportpipeline {

namespace {

using journalexport::Format;

// The page's language comes between these two.
const char kHtmlStart[] = "<!DOCTYPE html>\n<html lang=\"";
const char kHtmlHead[] = R"(">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Morvanta</title>
<style>
body { font-family: Georgia, "DejaVu Serif", serif; line-height: 1.45; color: #111; background: #fff;
       max-width: 44em; margin: 2em auto; padding: 0 1em; }
article { padding: 1em 0; border-top: 1px solid #bbb; }
article:first-of-type { border-top: none; }
h2 { font-size: 1.3em; margin: 0 0 .3em; }
.fields { margin: 0 0 .8em; color: #444; }
.text { white-space: pre-wrap; overflow-wrap: break-word; }
.note { font-style: italic; color: #444; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 11pt; color: #000; }
  h2, .fields { break-after: avoid; page-break-after: avoid; }
  .fields, .note { color: #000; }
}
</style>
</head>
<body>
)";
const char kHtmlTail[] = "</body>\n</html>\n";

// Reading 100,000 small files is mostly the system's work, and each text is
// converted on its own: batches of records are read and converted on threads
// of their own, a few ahead, and joined in their order.
class Batches
{
public:
    static constexpr size_t kBatch = 256;

    Batches(Format format, std::span<const store::ListedRecord> records)
        : format(format), records(records), ahead(std::max(2u, std::thread::hardware_concurrency()))
    {
        while (converting.size() < ahead && next < records.size())
            startNext();
    }

    bool isEmpty() const { return converting.empty(); }

    // The next batch in the file's order; the one after the last under way
    // starts.
    QByteArray take()
    {
        QByteArray chunk = converting.front().get();
        converting.pop_front();
        startNext();
        return chunk;
    }

    // Each batch converts into a buffer a finished batch gave back: fresh
    // memory for every batch would cost the system as much as the reading.
    void giveBack(QByteArray chunk) { spare.push_back(std::move(chunk)); }

private:
    static QByteArray convert(Format format, std::span<const store::ListedRecord> records, size_t from,
                              QByteArray chunk)
    {
        const size_t to = std::min(records.size(), from + kBatch);
        chunk.truncate(0);
        ExportWriter writer(format, chunk);
        for (size_t i = from; i < to; ++i)
            writer.record(records[i], fs::readRegularFile(records[i].files.textPath(), store::kMaxTextBytes), i == 0);
        return chunk;
    }

    void startNext()
    {
        if (next >= records.size())
            return;
        QByteArray chunk;
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
        converting.push_back(std::async(std::launch::async, convert, format, records, next, std::move(chunk)));
        next += kBatch;
    }

    Format format;
    std::span<const store::ListedRecord> records;
    size_t ahead;
    // The batches under way are waited for as their futures go, on every way
    // out.
    std::deque<std::future<QByteArray>> converting;
    std::vector<QByteArray> spare;
    size_t next = 0;
};

// The language of the page is that of its labels.
bool writeHtmlHead(const std::function<bool(QByteArrayView)> &write)
{
    return write(QByteArrayView(kHtmlStart))
        && write(QCoreApplication::translate("Export", "en", "the exported page's language code").toUtf8())
        && write(QByteArrayView(kHtmlHead));
}

} // namespace

Outcome produce(Format format, std::span<const store::ListedRecord> records, const journalexport::Progress &progress,
                const std::function<bool(QByteArrayView)> &write)
{
    Batches batches(format, records);
    if (format == Format::Html && !writeHtmlHead(write))
        return Outcome::NotWritten;
    size_t done = 0;
    while (!batches.isEmpty()) {
        QByteArray chunk = batches.take();
        if (!write(chunk))
            return Outcome::NotWritten;
        batches.giveBack(std::move(chunk));
        done = std::min(records.size(), done + Batches::kBatch);
        if (progress && !progress(qsizetype(done)))
            return Outcome::Cancelled;
    }
    if (format == Format::Html && !write(QByteArrayView(kHtmlTail)))
        return Outcome::NotWritten;
    return Outcome::Done;
}

} // namespace exportpipeline
