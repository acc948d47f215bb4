// A record on paper: printed to a PDF file as the print dialog prints it, and
// read back with pdftotext.

#include "recorddocument.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Three cases print through a PDF file and pdftotext; fieldsAreNeverMarkup checks the laid-out
// QTextDocument directly, with no printer.
class RecordDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printedText_data();
    void printedText();
    void longTextRunsOverPages();
    void fieldsAreNeverMarkup();

private:
    // The printed pages' text, pages separated by form feeds.
    QString printToText(const PrintedRecord &record);

    // Holds record.pdf for every case; each print writes over the same file.
    QTemporaryDir dir;
    // Path of pdftotext, found once in initTestCase; an empty path fails the whole run there.
    QString pdftotext;
};

void RecordDocumentTest::initTestCase()
{
    QVERIFY(dir.isValid());
    pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is needed to read the printed pages back");
}

QString RecordDocumentTest::printToText(const PrintedRecord &record)
{
    const QString pdf = dir.filePath(QStringLiteral("record.pdf"));
    // Removed first, so a print that writes nothing cannot leave the previous case's pages to be
    // read back.
    QFile::remove(pdf);
    {
        // The printer lives in its own scope so that it is destroyed, and its output closed,
        // before pdftotext opens the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        recorddocument::print(printer, record);
    }
    QProcess reader;
    // The "-" argument sends the text to standard output, which is read below as UTF-8 for the
    // Cyrillic fields.
    reader.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A timeout of 30 seconds or a failing exit gives an empty string, so the caller's checks fail
    // instead of the test hanging.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        qWarning() << reader.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

void RecordDocumentTest::printedText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("awareness");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // The title keeps its tags, ampersand and quotes as printed text; the blank line in the text
    // is absent from the expected lines because printedText drops empty lines.
    QTest::newRow("Cyrillic and markup characters")
        << QStringLiteral("Сон про <b>море</b> & \"дом\"") << QStringLiteral("4 - Осознанный сон")
        << QStringLiteral("Я летал над морем.\nПотом — дом.\n\nКонец.")
        << QStringList{QStringLiteral("Сон про <b>море</b> & \"дом\""), QStringLiteral("Дата: 13.12.2026 5:22"),
                       QStringLiteral("Осознание: 4 - Осознанный сон"), QStringLiteral("Я летал над морем."),
                       QStringLiteral("Потом — дом."), QStringLiteral("Конец.")};
    // With no text, only the title, date and awareness lines are printed.
    QTest::newRow("empty text") << QStringLiteral("Пустая") << QStringLiteral("?") << QString()
                                << QStringList{QStringLiteral("Пустая"), QStringLiteral("Дата: 13.12.2026 5:22"),
                                               QStringLiteral("Осознание: ?")};
}

void RecordDocumentTest::printedText()
{
    QFETCH(QString, title);
    QFETCH(QString, awareness);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    // The inner braces are title, awareness and date in that order, as fieldsAreNeverMarkup shows
    // through its blocks.
    const QString printed = printToText({{title, awareness, QStringLiteral("13.12.2026 5:22")}, text});
    QStringList found;
    for (const QString &line : printed.split(u'\n')) {
        // Blank lines and a line that is only "1" are skipped, and a form feed ending a page is
        // stripped from the line it joins.
        if (!line.trimmed().isEmpty() && line.trimmed() != QStringLiteral("1"))
            found.append(line.trimmed().remove(u'\f'));
    }
    QCOMPARE(found, lines);
}

void RecordDocumentTest::longTextRunsOverPages()
{
    QString text;
    // Two hundred lines must run over at least three page breaks, which pdftotext marks with form
    // feeds.
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("Строка номер %1 длинного сна.\n").arg(i);
    // One word wider than the page is broken, not cut off.
    text += QString(300, u'ж');
    const QString printed = printToText({{QStringLiteral("Длинный"), QStringLiteral("1"), QStringLiteral("1.1.2020")}, text});
    QVERIFY(printed.count(u'\f') >= 3);
    QVERIFY(printed.contains(QStringLiteral("Строка номер 1 длинного сна.")));
    QVERIFY(printed.contains(QStringLiteral("Строка номер 200 длинного сна.")));
    QString letters = printed;
    // None of the other printed words contains ж, so exactly 300 of them means the long word lost
    // no letter where it was broken.
    letters.removeIf([](QChar c) { return c != u'ж'; });
    QCOMPARE(letters.size(), 300);
}

void RecordDocumentTest::fieldsAreNeverMarkup()
{
    QTextDocument document;
    const PrintedRecord record{{QStringLiteral("<h1>x</h1>"), QStringLiteral("&amp;"), QStringLiteral("<br>")},
                               QStringLiteral("<table><tr><td>a</td></tr></table>")};
    recorddocument::layOut(document, record);
    // One block per field: title, date, awareness, text; a table or line break read as markup
    // would change the count or the text.
    QCOMPARE(document.blockCount(), 4);
    QCOMPARE(document.begin().text(), record.title);
    QCOMPARE(document.findBlockByNumber(1).text(), QStringLiteral("Дата: <br>"));
    QCOMPARE(document.findBlockByNumber(2).text(), QStringLiteral("Осознание: &amp;"));
    QCOMPARE(document.findBlockByNumber(3).text(), record.text);
}

QTEST_MAIN(RecordDocumentTest)
#include "dialogs_recorddocument_test.moc"
