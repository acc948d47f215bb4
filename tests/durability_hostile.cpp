// The window on a data folder that holds everything a copied, synced and
// hand-edited journal could: garbage, huge and empty files, foreign encodings,
// odd names, links that lead nowhere or in circles, a folder, a FIFO and a
// device where files should be, files nobody may read. The program must list
// every entry by the listing rules, show whatever text it can, never block,
// and leave every byte and every time stamp in the folder as it was.

#include "datetext.h"
#include "durability_support.h"
#include "modalwatcher.h"
#include "recordmodel.h"
#include "windowparts.h"
#include "journal.h"
#include "mainwindow.h"
#include "stamp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace {

// Set by main() before Qt starts.
QString privilegeNote;

struct Expected
{
    QString title;
    QString awareness;
    QString date;
    // What the pane shows for the record; left out where only the list is
    // compared.
    std::optional<QString> text;
};

const QString kMissing = QStringLiteral("?");

using namespace std::literals;

QByteArray raw(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray settings(const QString &title, const QString &awareness, const QString &date)
{
    return "[Dream]\r\nTitle=" + title.toUtf8() + "\r\nPerception=" + awareness.toUtf8() + "\r\nDate="
        + date.toUtf8() + "\r\n";
}

QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi);
        out.append(littleEndian ? hi : lo);
    }
    return out;
}

// Windows-1251 for the letters the journal uses: ASCII and А..я.
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(u < 0x80 ? char(u) : char(0xC0 + (u - 0x0410)));
    }
    return out;
}

class HostileJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void browsesWithoutChangingAnything();
    void unreadableEntriesListWithoutFields();
    void keepsWorking();
    void cleanupTestCase();

private:
    void make(const QByteArray &name, const QByteArray &bytes);
    void link(const QByteArray &name, const QByteArray &target);
    void expect(const QByteArray &name, const Expected &expected);
    QByteArray dataPath(const QByteArray &name) const { return QFile::encodeName(data) + name; }
    void checkEveryRow(MainWindow &form, const char *order);
    void checkUnreadableDatesLast(const MainWindow &form);

    QTemporaryDir dir;
    QString base;
    QString data;
    bool canLock = false;
    QString whyNoLock;
    std::map<QString, Expected> expected; // by settings file path
    int hostileEntries = 0;
};

void HostileJournal::make(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(dataPath(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, name.constData());
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        QVERIFY(n > 0);
        done += n;
    }
    ::close(fd);
    ++hostileEntries;
}

void HostileJournal::link(const QByteArray &name, const QByteArray &target)
{
    QCOMPARE(::symlink(target.constData(), dataPath(name).constData()), 0);
    ++hostileEntries;
}

void HostileJournal::expect(const QByteArray &name, const Expected &e)
{
    expected[data + QFile::decodeName(name)] = e;
}

void HostileJournal::initTestCase()
{
    QVERIFY(dir.isValid());
    base = dir.path() + u'/';
    data = base + QStringLiteral("Data/");
    QVERIFY(QDir().mkpath(data));

    const DateSettings userSettings = DateSettings::fromSystem();
    const auto date = [&userSettings](int n) {
        return datetext::dateTimeText(stamp::fromDateAndTime(QDate(2023, n, 10 + n), QTime(n, 2 * n, 3 * n)),
                            userSettings);
    };
    const Expected nothing{kMissing, kMissing, kMissing, QString()};

    // Garbage under a record's name: no section, so every field is missing.
    {
        QRandomGenerator random(7);
        QByteArray garbage(64 * 1024, Qt::Uninitialized);
        for (char &c : garbage) {
            c = char(random.bounded(256));
            if (c == '[')
                c = ']';
        }
        make("x.ini", garbage);
        expect("x.ini", nothing);
    }

    // 20 MB on one line, and a 20 MB title cut to 1023 bytes without
    // splitting a two-byte letter.
    make("oneline.ini", QByteArray(20 * 1024 * 1024, 'w'));
    expect("oneline.ini", nothing);
    {
        QByteArray longTitle = "[Dream]\r\nTitle=";
        longTitle += QStringLiteral("я").toUtf8().repeated(10 * 1024 * 1024);
        make("long.ini", longTitle);
        make("long.txt", "The text of the record with the longest title");
        expect("long.ini", {QString(511, u'я'), kMissing, kMissing,
                            QStringLiteral("The text of the record with the longest title")});
    }

    // NUL bytes end a value; in a text they show as marks.
    make("nul.ini", raw("[Dream]\r\nTitle=Before\0After\r\nPerception=2 \0hidden\r\nDate="sv) + date(1).toUtf8()
                        + raw("\r\n\0[Dream]\r\nTitle=Ghost\r\n"sv));
    make("nul.txt", raw("Visible\r\npart\0hidden part"sv));
    expect("nul.ini", {QStringLiteral("Before"), QStringLiteral("2 "), date(1),
                       QStringLiteral("Visible\npart\u2400hidden part")});

    // UTF-16 settings files read; a UTF-16 text is 8-bit text with its NULs marked.
    make("utf16le.ini", utf16(QStringLiteral("[Dream]\r\nTitle=Сон у моря\r\nPerception=3 ясно\r\nDate=")
                                  + date(2) + QStringLiteral("\r\n"),
                              true));
    make("utf16le.txt", utf16(QStringLiteral("Sea"), true));
    expect("utf16le.ini", {QStringLiteral("Сон у моря"), QStringLiteral("3 ясно"), date(2), QStringLiteral("яюS\u2400e\u2400a\u2400")});
    make("utf16be.ini", utf16(QStringLiteral("[Dream]\r\nTitle=Горы\r\nPerception=4 ярко\r\nDate=") + date(3),
                              false));
    expect("utf16be.ini", {QStringLiteral("Горы"), QStringLiteral("4 ярко"), date(3), QString()});

    // UTF-8 with a byte order mark.
    make("bom.ini", "\xEF\xBB\xBF" + settings(QStringLiteral("Лес"), QStringLiteral("1 смутно"), date(4)));
    make("bom.txt", "\xEF\xBB\xBF" + QStringLiteral("Текст с меткой\r\nпорядка байтов").toUtf8());
    expect("bom.ini", {QStringLiteral("Лес"), QStringLiteral("1 смутно"), date(4),
                       QStringLiteral("Текст с меткой\nпорядка байтов")});

    // A journal from the Windows program, with every kind of line break.
    make("cp1251.ini", "[Dream]\r\nTitle=" + cp1251(QStringLiteral("Старый сон")) + "\r\nPerception="
                           + cp1251(QStringLiteral("5 полностью")) + "\r\nDate=" + date(5).toUtf8() + "\r\n");
    make("cp1251.txt", cp1251(QStringLiteral("Привет\rмир\n\r!\r\nконец")));
    expect("cp1251.ini", {QStringLiteral("Старый сон"), QStringLiteral("5 полностью"), date(5),
                          QStringLiteral("Привет\nмир\n\n!\nконец")});

    // Names with spaces, quotes, a line break, non-Latin letters, nothing
    // before the extension, and stamps with either separator.
    struct Named
    {
        QByteArray name;
        QString title;
        QString text;
    };
    const Named named[] = {
        {"with spaces", QStringLiteral("Spaces in the name"), QStringLiteral("spaces")},
        {"q\"uo'te", QStringLiteral("'single' and \"double\""), QStringLiteral("quotes")},
        {"new\nline", QStringLiteral("A line break in the name"), QStringLiteral("line break")},
        {QStringLiteral("сон 夢").toUtf8(), QStringLiteral("Non-Latin name"), QStringLiteral("夢の話")},
        {"", QStringLiteral("Only an extension"), QStringLiteral("dot text")},
        {"45000,5123", QStringLiteral("Comma stamp"), QStringLiteral("comma stamp")},
        {"45001.75", QStringLiteral("Point stamp"), QStringLiteral("point stamp")},
        {"noteXXXXXX", QStringLiteral("Placeholder name"), QStringLiteral("placeholder")},
    };
    int n = 6;
    for (const Named &r : named) {
        make(r.name + ".ini", settings(r.title, QStringLiteral("2 средне"), date(n)));
        make(r.name + ".txt", r.text.toUtf8());
        expect(r.name + ".ini", {r.title, QStringLiteral("2 средне"), date(n), r.text});
        n = n % 12 + 1;
    }

    // A name that is not UTF-8 (copied from Windows as it was): no path
    // spelled in text leads to it, and its files are reached through the
    // bytes of its name.
    make("\xD1\xEE\xED.ini", settings(QStringLiteral("Windows name"), QStringLiteral("1 смутно"), date(9)));
    make("\xD1\xEE\xED.txt", "text under a Windows name");
    expect("\xD1\xEE\xED.ini", {QStringLiteral("Windows name"), QStringLiteral("1 смутно"), date(9),
                                QStringLiteral("text under a Windows name")});

    // Links: dangling, in a loop, to another record, to a device.
    link("dangling.ini", "gone/nowhere.ini");
    link("dangling.txt", "gone/nowhere.txt");
    expect("dangling.ini", nothing);
    link("loop.ini", "loop.ini");
    link("loop.txt", "loop.txt");
    expect("loop.ini", nothing);
    link("link.ini", "45001.75.ini");
    Expected throughLink = expected.at(data + QStringLiteral("45001.75.ini"));
    throughLink.text = QString(); // link.txt does not exist
    expect("link.ini", throughLink);
    make("device.ini", settings(QStringLiteral("Text is a device"), QStringLiteral("3 ясно"), date(10)));
    link("device.txt", "/dev/zero");
    expect("device.ini", {QStringLiteral("Text is a device"), QStringLiteral("3 ясно"), date(10), QString()});

    // A folder and a FIFO where files should be: listed, never opened.
    QVERIFY(QDir().mkdir(data + QStringLiteral("z.ini")));
    QVERIFY(QDir().mkdir(data + QStringLiteral("z.txt")));
    hostileEntries += 2;
    expect("z.ini", nothing);
    QCOMPARE(::mkfifo(dataPath("f.ini").constData(), 0644), 0);
    QCOMPARE(::mkfifo(dataPath("f.txt").constData(), 0644), 0);
    hostileEntries += 2;
    expect("f.ini", nothing);

    // Empty files, a sparse 100 MB settings file and a sparse 200 MB text.
    make("empty.ini", QByteArray());
    make("empty.txt", QByteArray());
    expect("empty.ini", nothing);
    make("huge.ini", "[Dream]\r\nTitle=huge\r\n");
    QCOMPARE(::truncate(dataPath("huge.ini").constData(), 100LL * 1024 * 1024), 0);
    expect("huge.ini", nothing);
    make("big.ini", settings(QStringLiteral("Big text"), QStringLiteral("3 ясно"), date(11)));
    make("big.txt", "The start of a very long text");
    QCOMPARE(::truncate(dataPath("big.txt").constData(), 200LL * 1024 * 1024), 0);
    expect("big.ini", {QStringLiteral("Big text"), QStringLiteral("3 ясно"), date(11), QString()});

    // Files this process may not read.
    make("probe", "x");
    ::chmod(dataPath("probe").constData(), 0);
    const int probe = ::open(dataPath("probe").constData(), O_RDONLY | O_CLOEXEC);
    canLock = probe < 0 && errno == EACCES;
    if (probe >= 0)
        ::close(probe);
    ::unlink(dataPath("probe").constData());
    --hostileEntries;
    if (canLock) {
        make("locked.ini", settings(QStringLiteral("Locked"), QStringLiteral("3 ясно"), date(8)));
        make("locked.txt", "secret");
        ::chmod(dataPath("locked.ini").constData(), 0);
        ::chmod(dataPath("locked.txt").constData(), 0);
        expect("locked.ini", nothing);
    } else {
        whyNoLock = privilegeNote.isEmpty()
            ? QStringLiteral("this process reads files without read permission (it has CAP_DAC_OVERRIDE)")
            : privilegeNote;
    }

    // Never records: the extension's case, a text alone, stray temporary
    // files, a trailing space, no dot, a folder of records one level down.
    make("x.INI", settings(QStringLiteral("Capital extension"), kMissing, date(1)));
    make("alone.txt", "a text without settings");
    make("45000,5123.ini.AbCdEf", settings(QStringLiteral("Stray temporary file"), kMissing, date(1)));
    make(".morvanta-1x2y3z.tmp", "half a write");
    make("trailing.ini ", settings(QStringLiteral("Trailing space"), kMissing, date(1)));
    make("ini", settings(QStringLiteral("No dot"), kMissing, date(1)));
    QVERIFY(QDir().mkdir(data + QStringLiteral("sub")));
    make("sub/inner.ini", settings(QStringLiteral("One level down"), kMissing, date(1)));

    // The awareness list beside the program.
    QFile list(base + QStringLiteral("Perception.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("1 смутно\r\n2 средне\r\n3 ясно\r\n");
    list.close();

    std::printf("hostile entries in the data folder: %d, of which records: %zu\n", hostileEntries,
                expected.size());
}

void HostileJournal::checkEveryRow(MainWindow &form, const char *order)
{
    const int rows = form.records()->rowCount();
    QTest::keyClick(recordList(form), Qt::Key_Home);
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(recordList(form)->currentIndex().row(), row);
        const QString ini = form.records()->at(row).files.settingsPath().toString();
        const auto it = expected.find(ini);
        QVERIFY2(it != expected.end(), qPrintable(ini));
        if (it->second.text)
            QVERIFY2(form.editorText() == *it->second.text,
                     qPrintable(QStringLiteral("%1 order, %2: the pane shows '%3'")
                                    .arg(QLatin1String(order), ini, form.editorText().left(80))));
        if (row + 1 < rows)
            QTest::keyClick(recordList(form), Qt::Key_Down);
    }
}

void HostileJournal::checkUnreadableDatesLast(const MainWindow &form)
{
    const RecordModel *rows = form.records();
    int firstUnreadable = rows->rowCount();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (!rows->dateReadable(row))
            firstUnreadable = std::min(firstUnreadable, row);
        else
            QVERIFY2(row < firstUnreadable, qPrintable(rows->at(row).files.settingsPath().toString()));
    }
}

void HostileJournal::browsesWithoutChangingAnything()
{
    using durability::Detail;
    const durability::Snapshot before = durability::snapshot(dir.path(), Detail::Everything);

    ModalWatcher answerer;
    {
        // Loading the list sorts it by date: the "?" dates go last, silently.
        MainWindow form(base);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(answerer.summaries(), QStringList());
        checkUnreadableDatesLast(form);

        std::map<QString, Expected> listed;
        for (int row = 0; row < form.records()->rowCount(); ++row) {
            const RecordModel::Row &r = form.records()->at(row);
            QVERIFY2(!listed.count(r.files.settingsPath().toString()), qPrintable(r.files.settingsPath().toString()));
            listed[r.files.settingsPath().toString()] = {r.title, r.awareness, r.date, std::nullopt};
        }
        QStringList wrong;
        for (const auto &[ini, e] : expected) {
            const auto it = listed.find(ini);
            if (it == listed.end())
                wrong << QStringLiteral("not listed: ") + ini;
            else if (it->second.title != e.title || it->second.awareness != e.awareness
                     || it->second.date != e.date)
                wrong << QStringLiteral("%1 lists as '%2' / '%3' / '%4'")
                             .arg(ini, it->second.title.left(40), it->second.awareness, it->second.date);
        }
        for (const auto &[ini, e] : listed) {
            if (!expected.count(ini))
                wrong << QStringLiteral("listed, but not a record: ") + ini;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));

        checkEveryRow(form, "date");
        if (QTest::currentTestFailed())
            return;
        actionNamed(form, "byTitleAction")->trigger();
        checkEveryRow(form, "title");
        if (QTest::currentTestFailed())
            return;
        actionNamed(form, "byAwarenessAction")->trigger();
        checkEveryRow(form, "awareness");
        if (QTest::currentTestFailed())
            return;
        actionNamed(form, "byDateAction")->trigger();
        checkUnreadableDatesLast(form);
        checkEveryRow(form, "date");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(form.records()->rowCount(), int(expected.size()));
        QCOMPARE(answerer.summaries(), QStringList());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
        QVERIFY(!form.isEditing());
    }

    const QStringList changed = durability::differences(before, durability::snapshot(dir.path(), Detail::Everything));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
}

void HostileJournal::unreadableEntriesListWithoutFields()
{
    if (!canLock)
        QSKIP(qPrintable(QStringLiteral("no unreadable file can be made: ") + whyNoLock));
    // The rows themselves were checked with the others; here only that the
    // files really were out of this process's reach.
    QVERIFY(::open(dataPath("locked.ini").constData(), O_RDONLY | O_CLOEXEC) < 0);
    QCOMPARE(errno, EACCES);
    QCOMPARE(expected.at(data + QStringLiteral("locked.ini")).title, kMissing);
}

void HostileJournal::keepsWorking()
{
    // Among all of that, a record's text is still edited and saved.
    ModalWatcher answerer;
    MainWindow form(base);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString ini = data + QStringLiteral("45000,5123.ini");
    int row = -1;
    for (int i = 0; i < form.records()->rowCount(); ++i) {
        if (form.records()->at(i).files.settingsPath().toString() == ini)
            row = i;
    }
    QVERIFY(row >= 0);
    recordList(form)->setCurrentIndex(form.records()->index(row, 0));
    actionNamed(form, "editAction")->trigger();
    QVERIFY(form.isEditing());
    QCOMPARE(form.editorText(), QStringLiteral("comma stamp"));
    textPane(form)->moveCursor(QTextCursor::End);
    QTest::keyClicks(textPane(form), QStringLiteral(", still saved"));
    actionNamed(form, "editAction")->trigger();
    QVERIFY(!form.isEditing());
    QFile text(data + QStringLiteral("45000,5123.txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(), QByteArray("comma stamp, still saved"));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
}

void HostileJournal::cleanupTestCase()
{
    // Names that are not UTF-8 are out of QDir's reach too.
    ::unlink(dataPath("\xD1\xEE\xED.ini").constData());
    ::unlink(dataPath("\xD1\xEE\xED.txt").constData());
}

} // namespace

int main(int argc, char **argv)
{
    // The program runs as an ordinary user: root reads every file, so the
    // test becomes nobody before anything else happens.
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            // Changing the user made the process undumpable, which would stop
            // the leak checker of a sanitizer build from inspecting it.
            ::prctl(PR_SET_DUMPABLE, 1);
        } else {
            privilegeNote = QStringLiteral("running as root, and becoming nobody failed: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    QApplication app(argc, argv);
    HostileJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "durability_hostile.moc"
