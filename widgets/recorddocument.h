#pragma once

#include "recordfields.h"

#include <QString>

class QPrinter;
class QTextDocument;

// One record as it goes to paper.
struct PrintedRecord : RecordFields
{
    QString text; // line breaks as '\n'
};

namespace recorddocument {

// The title as a heading, then the date text and the awareness value, then
// the text. Every field goes in as plain text: nothing in it is markup.
void layOut(QTextDocument &document, const PrintedRecord &record);

// Lays the record out in pages of the printer's size and prints them, for the
// print dialog and its preview alike.
void print(QPrinter &printer, const PrintedRecord &record);

} // namespace recorddocument
