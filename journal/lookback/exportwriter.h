#pragma once

#include "exportescaper.h"
#include "filesystem.h"
#include "journalexport.h"
#include "listing.h"

#include <QByteArray>
#include <QString>

// Writes records into out, one after the other, as a page or as plain text.
class ExportWriter
{
public:
    ExportWriter(journalexport::Format format, QByteArray &out);

    // The record with its text as read from file; first says whether it
    // opens the export.
    void record(const store::ListedRecord &r, const fs::ReadResult &file, bool first);

private:
    void htmlRecord(const store::ListedRecord &r, const fs::ReadResult &file, bool readable);
    void plainRecord(const store::ListedRecord &r, const fs::ReadResult &file, bool readable, bool first);
    QByteArray label(const QString &text) const;
    void field(const QString &value);
    void text(QByteArrayView bytes);
    bool append(QByteArrayView bytes);

    exportescaper::Target target;
    QByteArray lineBreak;
    QByteArray dateLabel;
    QByteArray awarenessLabel;
    QByteArray unreadableNote;
    QByteArray &out;
};
