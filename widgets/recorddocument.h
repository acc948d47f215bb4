#pragma once

#include <QString>

class QPrinter;
class QTextDocument;

// One record as it goes to paper.
struct PrintedRecord
{
    QString title;
    QString date;
    QString awareness;
    QString text; // line breaks as '\n'
};

// The title as a heading, then the date text and the awareness value, then
// the text. Every field goes in as plain text: nothing in it is markup.
void layOutRecord(QTextDocument &document, const PrintedRecord &record);

// Lays the record out in pages of the printer's size and prints them, for the
// print dialog and its preview alike.
void printRecord(QPrinter &printer, const PrintedRecord &record);
