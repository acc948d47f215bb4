/*
 * Fills a text document with one record as a heading, bold-captioned date and awareness lines and
 * the body text, and prints that document. print lays out a fresh document the same way, so paper
 * and preview match.
 */
#include "recorddocument.h"

#include <QApplication>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

void recorddocument::layOut(QTextDocument &document, const PrintedRecord &record)
{
    // Clearing first lets one document be laid out again without keeping an earlier record.
    document.clear();
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    document.setDefaultFont(font);
    // A word longer than the line, a pasted address say, must not run off
    // the page.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFontPointSize(16);
    heading.setFontWeight(QFont::Bold);
    QTextBlockFormat headingBlock;
    headingBlock.setBottomMargin(6);
    // An empty document already holds one block, so the heading takes it rather than inserting
    // another.
    cursor.setBlockFormat(headingBlock);
    cursor.insertText(record.title, heading);

    QTextCharFormat label;
    label.setFontWeight(QFont::Bold);
    const QTextCharFormat plain;
    const auto field = [&](const QString &caption, const QString &value, qreal marginAfter) {
        QTextBlockFormat block;
        block.setBottomMargin(marginAfter);
        // Passing plain keeps the heading's size and weight from carrying into the new block.
        cursor.insertBlock(block, plain);
        cursor.insertText(caption, label);
        cursor.insertText(value, plain);
    };
    field(QCoreApplication::translate("RecordDocument", "Date: "), record.date, 0);
    // The 12 point margin after the awareness line sets the text apart from the fields above.
    field(QCoreApplication::translate("RecordDocument", "Awareness: "), record.awareness, 12);

    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(record.text, plain);
}

void recorddocument::print(QPrinter &printer, const PrintedRecord &record)
{
    QTextDocument document;
    recorddocument::layOut(document, record);
    document.print(&printer);
}
