// The three commands that look back over the journal, below the main window:
// the questions they ask, what they write, and what they leave when the user
// cancels or the file cannot be written.

#include "apperror.h"
#include "datetext.h"
#include "modalwatcher.h"
#include "exportcommand.h"
#include "journal.h"
#include "recordtext.h"
#include "printcommand.h"
#include "statisticscommand.h"

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the save dialog with a name typed into it and, when kind is not
// negative, the kind of file picked from its list as a user picks it.
ModalWatcher::Answer saveAs(const QString &path, int kind = -1)
{
    return [path, kind](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, modal->metaObject()->className());
        if (kind >= 0) {
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // From the first kind down, with the keys.
            while (types->currentIndex() > 0)
                QTest::keyClick(types, Qt::Key_Up);
            for (int i = 0; i < kind; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentIndex(), kind);
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // Later: the dialog may ask a question of its own, which the
        // answerer must be free to answer.
        QMetaObject::invokeMethod(
            name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
    };
}

// Presses the progress dialog's Cancel the moment it shows, as a user quick
// enough would: an export of a few hundred records can end between two looks
// of a watcher that polls. Cancelled at once, the dialog never gets as far
// as the watcher.
class CancelProgressOnShow : public QObject
{
public:
    CancelProgressOnShow() { qApp->installEventFilter(this); }
    ~CancelProgressOnShow() override { qApp->removeEventFilter(this); }

    QString objectName, windowTitle;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *progress = qobject_cast<QProgressDialog *>(watched); progress && objectName.isNull()) {
                objectName = progress->objectName();
                windowTitle = progress->windowTitle();
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            }
        }
        return false;
    }
};

} // namespace

class JournalMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportWritesTheChosenKind_data();
    void exportWritesTheChosenKind();
    void exportDeclinedWritesNothing();
    void exportCancelledLeavesNothing();
    void exportRefusesTheDataFolder();
    void statisticsReadDatesAsTheListDoes();
    void pngSaved();
    void pngRefusedInTheDataFolder();
    void printShowsThePreview();

private:
    std::optional<QTemporaryDir> dir;
    QString base;
    QString data;
    std::vector<store::ListedRecord> rows;
};

void JournalMenuTest::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    base = dir->path() + u'/';
    data = journal::Journal(base).dataFolder().toString();
    QVERIFY(QDir().mkpath(data));
    rows.clear();
    for (int i = 0; i < 600; ++i) {
        store::ListedRecord row{{QStringLiteral("Сон %1").arg(i), QStringLiteral("3 - ясно"),
                                 QStringLiteral("%1.03.2024 7:00").arg(1 + i % 28)},
                                journal::Journal(base).recordFiles(QString::number(45000 + i))};
        store::writeText(row.files.textPath().toString(), QStringLiteral("Текст %1\nвторая строка").arg(i));
        rows.push_back(row);
    }
}

void JournalMenuTest::cleanup()
{
    dir.reset();
}

void JournalMenuTest::exportWritesTheChosenKind_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("begins");

    QTest::newRow("web page by default") << "journal" << -1 << "journal.html" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("text picked from the list") << "journal" << 1 << "journal.txt" << QByteArray("Сон 0\r\n");
    // The name's own suffix decides over the list.
    QTest::newRow("text by its name") << "journal.txt" << 0 << "journal.txt" << QByteArray("Сон 0\r\n");
    QTest::newRow("page by its name") << "journal.htm" << 1 << "journal.htm" << QByteArray("<!DOCTYPE html>");
}

void JournalMenuTest::exportWritesTheChosenKind()
{
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, written);
    QFETCH(QByteArray, begins);

    ModalWatcher answerer;
    answerer.answer(saveAs(base + typed, kind));
    exportcommand::run(nullptr, rows, data);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
    QVERIFY(answerer.allAnswered());
    const QByteArray bytes = readAll(base + written);
    QVERIFY(bytes.startsWith(begins));
    QVERIFY(bytes.contains("Сон 599"));
    QCOMPARE(QDir(base).entryList(QDir::Files | QDir::Hidden), QStringList{written});
}

void JournalMenuTest::exportDeclinedWritesNothing()
{
    ModalWatcher answerer;
    answerer.answer([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    exportcommand::run(nullptr, rows, data);
    QVERIFY(answerer.allAnswered());
    QCOMPARE(QDir(base).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void JournalMenuTest::exportCancelledLeavesNothing()
{
    const QString path = base + QStringLiteral("journal.html");
    ModalWatcher answerer;
    answerer.answer(saveAs(path));
    // With no delay the progress dialog shows with the first records done.
    CancelProgressOnShow canceller;
    exportcommand::run(nullptr, rows, data, 0);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(canceller.objectName, QStringLiteral("exportProgress"));
    QCOMPARE(canceller.windowTitle, QStringLiteral("Экспорт"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(base).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void JournalMenuTest::exportRefusesTheDataFolder()
{
    const QString path = rows[0].files.textPath().toString();
    const QByteArray text = readAll(path);
    ModalWatcher answerer;
    // The record's own text file, named as it is: the dialog asks first
    // whether to replace it.
    answerer.answer(saveAs(path, 1));
    answerer.answer([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, modal->metaObject()->className());
        box->button(QMessageBox::Yes)->click();
    });
    try {
        exportcommand::run(nullptr, rows, data);
        QFAIL("no error");
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Файл нельзя сохранить в папку записей ")),
                 qPrintable(e.message()));
    }
    QCOMPARE(readAll(path), text);
}

void JournalMenuTest::statisticsReadDatesAsTheListDoes()
{
    const auto row = [](const QString &date, const QString &awareness) {
        return store::ListedRecord{{QStringLiteral("t"), awareness, date}, {}};
    };
    // Russian settings: day first with dots; a time after a space; two-number
    // dates take the current year.
    const DateSettings settings = DateSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
    const std::vector<store::ListedRecord> list = {
        row(QStringLiteral("31.12.2025 23:59"), QStringLiteral("1 - смутно")),
        row(QStringLiteral("01.01.2026"), QStringLiteral("1 - смутно")),
        row(QStringLiteral("2.1"), QStringLiteral("2 - ясно")),
        row(QStringLiteral("?"), QStringLiteral("?")),
        row(QStringLiteral("завтра"), QStringLiteral("2 - ясно")),
    };
    const JournalStatistics s = journalstatistics::computeStatistics(list, settings, QDate(2026, 1, 3));
    QCOMPARE(s.total, 5);
    QCOMPARE(s.undated, 2);
    QCOMPARE(s.first, QDate(2025, 12, 31));
    QCOMPARE(s.last, QDate(2026, 1, 2));
    QCOMPARE(s.longestRun, 3);
    QCOMPARE(s.currentRun, 3);
    QCOMPARE(s.months, 2);
}

void JournalMenuTest::pngSaved()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = base + QStringLiteral("chart");
    ModalWatcher answerer;
    answerer.answer(saveAs(path));
    statisticscommand::saveAsPng(nullptr, image, data);
    QVERIFY(answerer.allAnswered());
    QImage saved;
    QVERIFY(saved.load(path + QStringLiteral(".png"), "PNG"));
    QCOMPARE(saved.size(), image.size());
    QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::darkCyan));
}

void JournalMenuTest::pngRefusedInTheDataFolder()
{
    QImage image(4, 4, QImage::Format_RGB32);
    ModalWatcher answerer;
    answerer.answer(saveAs(data + QStringLiteral("45000.ini")));
    QVERIFY_THROWS_EXCEPTION(AppError, statisticscommand::saveAsPng(nullptr, image, data));
    QCOMPARE(QDir(data).entryList(QDir::Files).size(), 600);
}

void JournalMenuTest::printShowsThePreview()
{
    int pages = 0;
    ModalWatcher answerer;
    answerer.answer([&pages](QWidget *modal) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
        QVERIFY2(preview, modal->metaObject()->className());
        QCOMPARE(preview->windowTitle(), QStringLiteral("Печать"));
        auto *pane = preview->findChild<QPrintPreviewWidget *>();
        QVERIFY(pane);
        pages = pane->pageCount();
        preview->reject();
    });
    printcommand::run(nullptr, {{QStringLiteral("Сон"), QStringLiteral("3"), QStringLiteral("1.1.2026")},
                                QStringLiteral("Текст\nсна")});
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
    QCOMPARE(pages, 1);
}

QTEST_MAIN(JournalMenuTest)
#include "lookback_commands.moc"
