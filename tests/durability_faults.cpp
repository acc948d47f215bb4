// Every command that writes, run when the write cannot succeed: a file size
// limit, a full disk, a read-only folder. Each must show its error, leave the
// window in a state the user can go on from, and leave every stored byte as
// it was; once the fault is gone, the same command must succeed with what
// the user had entered.

#include "datetext.h"
#include "durability_support.h"
#include "modalwatcher.h"
#include "recordmodel.h"
#include "windowparts.h"
#include "journal.h"
#include "mainwindow.h"
#include "settingsfile.h"
#include "propertiesdialog.h"
#include "stamp.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

enum Fault {
    FileSizeLimit,
    FullDisk,
    ReadOnlyFolder,
    // A file size limit that lets a settings file with the new title through
    // but not with the other new fields: a command that wrote one field at a
    // time would fail halfway through its writes.
    RoomForTitleOnly,
};

// Set by main() before Qt starts: whether this process has mounts of its own.
bool ownMounts = false;
QString mountNote;

bool writeText(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
    ::close(fd);
    return ok;
}

// A mount namespace of this process alone, so that a small tmpfs can be
// filled up or made read-only without touching the machine. As root that is
// one call; otherwise a user namespace maps the user to root inside it.
bool enterOwnMountNamespace(QString &why)
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why = QStringLiteral("unshare(CLONE_NEWNS): ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    } else {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = QStringLiteral("unshare(CLONE_NEWUSER | CLONE_NEWNS): ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        const QByteArray uidMap = "0 " + QByteArray::number(uid) + " 1";
        const QByteArray gidMap = "0 " + QByteArray::number(gid) + " 1";
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", uidMap.constData())
            || !writeText("/proc/self/gid_map", gidMap.constData())) {
            why = QStringLiteral("cannot map the user into its namespace");
            return false;
        }
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = QStringLiteral("making the mounts private: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

struct StoredRecord
{
    QString stamp;
    QString title;
    QString awareness;
    QString date;
    QString text;
};

class WriteFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveText_data() { faults(); }
    void saveText();
    void properties_data();
    void properties();
    void newRecord_data();
    void newRecord();
    void deleteRecord_data() { faults(); }
    void deleteRecord();

private:
    void faults();
    // Why this fault cannot be made here, or nothing.
    QString unavailable(Fault fault) const;
    // What went wrong making the fault, or nothing.
    QString applyFault(Fault fault);
    void liftFault();
    QString ini(int record) const { return data + records[record].stamp + QStringLiteral(".ini"); }
    QString txt(int record) const { return data + records[record].stamp + QStringLiteral(".txt"); }
    int rowOf(const MainWindow &form, int record) const;
    void startOn(MainWindow &form, int record);
    durability::Snapshot stored() const
    {
        return durability::snapshot(base, durability::Detail::NamesAndBytes);
    }
    void report(const char *command, const durability::Snapshot &before, const durability::Snapshot &after);

    std::optional<QTemporaryDir> root;
    bool mounted = false;
    QString base;
    QString data;
    std::vector<StoredRecord> records;
    std::optional<Fault> applied;
    rlimit oldLimit{};
    // The file size limit of RoomForTitleOnly, set by the command's test.
    qint64 titleOnlyBytes = 0;
};

void WriteFaults::faults()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("file size limit") << int(FileSizeLimit);
    QTest::newRow("full disk") << int(FullDisk);
    QTest::newRow("read-only folder") << int(ReadOnlyFolder);
}

void WriteFaults::properties_data()
{
    faults();
    QTest::newRow("room for the new title only") << int(RoomForTitleOnly);
}

void WriteFaults::newRecord_data()
{
    faults();
    QTest::newRow("room for the title only") << int(RoomForTitleOnly);
}

void WriteFaults::init()
{
    root.emplace();
    QVERIFY(root->isValid());
    mounted = ownMounts
        && ::mount("tmpfs", QFile::encodeName(root->path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   "size=1m,mode=0755")
            == 0;
    base = root->path() + u'/';
    data = base + QStringLiteral("Data/");
    QVERIFY(QDir().mkpath(data));

    const DateSettings settings = DateSettings::fromSystem();
    const auto date = [&settings](int day) {
        return datetext::dateTimeText(stamp::fromDateAndTime(QDate(2024, 3, day), QTime(7, 8, 9)), settings);
    };
    records = {
        {QStringLiteral("45000.5"), QStringLiteral("Alpha"), QStringLiteral("1 смутно"), date(1),
         QStringLiteral("alpha text\nsecond line")},
        {QStringLiteral("45001.25"), QStringLiteral("Beta"), QStringLiteral("2 средне"), date(2),
         QStringLiteral("beta text")},
        {QStringLiteral("45002,75"), QStringLiteral("Gamma"), QStringLiteral("3 ясно"), date(3),
         QStringLiteral("gamma text")},
    };
    for (int i = 0; i < int(records.size()); ++i) {
        const StoredRecord &r = records[size_t(i)];
        settingsfile::writeField(ini(i), QStringLiteral("Title"), r.title);
        settingsfile::writeField(ini(i), QStringLiteral("Date"), r.date);
        settingsfile::writeField(ini(i), QStringLiteral("Perception"), r.awareness);
        store::writeText(txt(i), r.text);
    }
    QFile list(base + QStringLiteral("Perception.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("1 смутно\r\n2 средне\r\n3 ясно\r\n4 очень ясно и долго\r\n");
}

void WriteFaults::cleanup()
{
    liftFault();
    if (mounted)
        ::umount2(QFile::encodeName(root->path()).constData(), MNT_DETACH);
    mounted = false;
    root.reset();
}

QString WriteFaults::unavailable(Fault fault) const
{
    if (fault == FullDisk && !mounted)
        return QStringLiteral("a full disk needs a small tmpfs of this test's own: ") + mountNote;
    if (fault == ReadOnlyFolder && !mounted && ::geteuid() == 0)
        return QStringLiteral("root writes into any folder, and no read-only mount can be made: ") + mountNote;
    return {};
}

QString WriteFaults::applyFault(Fault fault)
{
    const auto failed = [](const char *what) {
        return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    };
    switch (fault) {
    case FileSizeLimit:
    case RoomForTitleOnly: {
        // Any file this process writes stops at the limit; the write fails
        // instead of the signal ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &oldLimit) != 0)
            return failed("getrlimit");
        rlimit limit = oldLimit;
        limit.rlim_cur = fault == RoomForTitleOnly ? rlim_t(titleOnlyBytes) : 32;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return failed("setrlimit");
        break;
    }
    case FullDisk: {
        const QByteArray filler = QFile::encodeName(base + QStringLiteral("filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return failed("creating the filler");
        const QByteArray block(4096, 'f');
        for (const size_t chunk : {size_t(4096), size_t(1)}) {
            while (::write(fd, block.constData(), chunk) == ssize_t(chunk)) {
            }
        }
        const int error = errno;
        ::close(fd);
        if (error != ENOSPC)
            return failed("filling the disk");
        break;
    }
    case ReadOnlyFolder:
        if (mounted) {
            if (::mount(nullptr, QFile::encodeName(root->path()).constData(), nullptr,
                        MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
                != 0)
                return failed("remounting read-only");
        } else if (::chmod(QFile::encodeName(data).constData(), 0555) != 0) {
            return failed("chmod");
        }
        break;
    }
    applied = fault;
    return {};
}

void WriteFaults::liftFault()
{
    if (!applied)
        return;
    switch (*applied) {
    case FileSizeLimit:
    case RoomForTitleOnly:
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        break;
    case FullDisk:
        QFile::remove(base + QStringLiteral("filler"));
        break;
    case ReadOnlyFolder:
        if (mounted)
            ::mount(nullptr, QFile::encodeName(root->path()).constData(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                    nullptr);
        else
            ::chmod(QFile::encodeName(data).constData(), 0755);
        break;
    }
    applied.reset();
}

int WriteFaults::rowOf(const MainWindow &form, int record) const
{
    for (int row = 0; row < form.records()->rowCount(); ++row) {
        if (form.records()->at(row).files.settingsPath().toString() == ini(record))
            return row;
    }
    return -1;
}

void WriteFaults::startOn(MainWindow &form, int record)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.records()->rowCount(), int(records.size()));
    const int row = rowOf(form, record);
    QVERIFY(row >= 0);
    recordList(form)->setCurrentIndex(form.records()->index(row, 0));
}

void WriteFaults::report(const char *command, const durability::Snapshot &before,
                         const durability::Snapshot &after)
{
    const QStringList changed = durability::differences(before, after);
    std::printf("fault injected: %s under %s; stored entries changed: %lld\n", command,
                QTest::currentDataTag(), static_cast<long long>(changed.size()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
}

QString box(const QString &text)
{
    return QStringLiteral("QMessageBox: ") + text;
}

// The run's interface language: Russian, or English where the environment
// asks for a language the program has no translation for.
bool russian()
{
    return qEnvironmentVariable("LANGUAGE").startsWith(u"ru");
}

QString inLanguage(const char *ru, const char *en)
{
    return russian() ? QString::fromUtf8(ru) : QString::fromUtf8(en);
}

// The reason the error box gives for a fault.
QString reasonFor(int fault, bool mounted)
{
    switch (fault) {
    case FileSizeLimit:
    case RoomForTitleOnly:
        return inLanguage("файл больше, чем позволяет система", "the file is larger than the system allows");
    case FullDisk:
        return inLanguage("на диске нет места", "the disk is full");
    default:
        return mounted ? inLanguage("диск доступен только для чтения", "the disk is read-only")
                       : inLanguage("нет доступа", "access is denied");
    }
}

QString propertiesNotSaved(int fault, bool mounted)
{
    return inLanguage("Не удалось сохранить свойства записи: %1.", "Could not save the record's properties: %1.")
        .arg(reasonFor(fault, mounted));
}

void WriteFaults::saveText()
{
    QFETCH(int, fault);
    ModalWatcher answerer;
    MainWindow form(base);
    startOn(form, 0);
    if (QTest::currentTestFailed())
        return;

    actionNamed(form, "editAction")->trigger();
    QVERIFY(form.isEditing());
    textPane(form)->moveCursor(QTextCursor::End);
    QTest::keyClick(textPane(form), Qt::Key_Return);
    QTest::keyClicks(textPane(form), QStringLiteral("a third line, long enough to pass any small limit"));
    const QString typed = records[0].text + QStringLiteral("\na third line, long enough to pass any small limit");
    QCOMPARE(form.editorText(), typed);

    if (const QString why = unavailable(Fault(fault)); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (const QString error = applyFault(Fault(fault)); !error.isEmpty())
        QFAIL(qPrintable(error));
    const durability::Snapshot before = stored();
    answerer.answer(QMessageBox::Ok);
    actionNamed(form, "editAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    const durability::Snapshot after = stored();
    liftFault();

    const QString error = inLanguage("Не удалось сохранить текст записи «%1»: %2.", "Could not save the text of “%1”: %2.")
                              .arg(records[0].title, reasonFor(fault, mounted));
    QCOMPARE(answerer.summaries(), QStringList{box(error)});
    report("save text (F2)", before, after);
    // Still editing, with the typed text, and the list locked.
    QVERIFY(form.isEditing());
    QCOMPARE(form.editorText(), typed);
    QVERIFY(!recordList(form)->isEnabled());
    QVERIFY(!actionNamed(form, "addRecordAction")->isEnabled());

    actionNamed(form, "editAction")->trigger();
    QVERIFY(!form.isEditing());
    QFile file(txt(0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), store::bytesFromText(typed));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
}

void WriteFaults::properties()
{
    QFETCH(int, fault);
    ModalWatcher answerer;
    MainWindow form(base);
    startOn(form, 1);
    if (QTest::currentTestFailed())
        return;

    const QString newTitle = QStringLiteral("Beta, renamed to something longer");
    const QString newDate = records[0].date;
    const auto fillIn = [&](QWidget *modal) {
        auto *dialog = qobject_cast<PropertiesDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        titleEdit(*dialog)->setText(newTitle);
        dateEdit(*dialog)->setText(newDate);
        awarenessList(*dialog)->setCurrentRow(3);
        okButton(*dialog)->click();
    };

    // Room for the file with the new title, not for the longer awareness
    // after it: written field by field, the title would land and the row
    // would not show it.
    QFile old(ini(1));
    QVERIFY(old.open(QIODevice::ReadOnly));
    titleOnlyBytes = settingsfile::withValue(old.readAll(), settingsfile::kSection, "Title", newTitle).size();
    if (const QString why = unavailable(Fault(fault)); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (const QString error = applyFault(Fault(fault)); !error.isEmpty())
        QFAIL(qPrintable(error));
    const durability::Snapshot before = stored();
    answerer.answer(fillIn);
    answerer.answer(QMessageBox::Ok);
    actionNamed(form, "propertiesAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    const durability::Snapshot after = stored();
    liftFault();

    QCOMPARE(answerer.summaries().size(), 2);
    QVERIFY(answerer.summaries()[0].startsWith(QLatin1String("PropertiesDialog")));
    QCOMPARE(answerer.summaries()[1], box(propertiesNotSaved(fault, mounted)));
    report("properties (F4)", before, after);
    // The row keeps the texts that are still stored.
    const RecordModel::Row &row = form.records()->at(rowOf(form, 1));
    QCOMPARE(row.title, records[1].title);
    QCOMPARE(row.awareness, records[1].awareness);
    QCOMPARE(row.date, records[1].date);
    QVERIFY(!form.isEditing());
    QVERIFY(actionNamed(form, "propertiesAction")->isEnabled());

    answerer.answer(fillIn);
    actionNamed(form, "propertiesAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    QCOMPARE(settingsfile::readField(ini(1), QStringLiteral("Title")), newTitle);
    QCOMPARE(settingsfile::readField(ini(1), QStringLiteral("Date")), newDate);
    QCOMPARE(settingsfile::readField(ini(1), QStringLiteral("Perception")), QStringLiteral("4 очень ясно и долго"));
    QCOMPARE(form.records()->at(rowOf(form, 1)).title, newTitle);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
}

void WriteFaults::newRecord()
{
    QFETCH(int, fault);
    ModalWatcher answerer;
    MainWindow form(base);
    startOn(form, 2);
    if (QTest::currentTestFailed())
        return;

    // The settings file with the title alone, and a few bytes for a date text
    // that grows while the command starts; the date's own line is longer than
    // that.
    const QString caption =
        inLanguage("Новая запись от ", "New record of ") + datetext::dateTimeText(stamp::now(), DateSettings::fromSystem());
    titleOnlyBytes = QByteArray("[Dream]\r\nTitle=" + caption.toUtf8() + "\r\n").size() + 4;
    if (const QString why = unavailable(Fault(fault)); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (const QString error = applyFault(Fault(fault)); !error.isEmpty())
        QFAIL(qPrintable(error));
    const durability::Snapshot before = stored();
    answerer.answer(QMessageBox::Ok);
    actionNamed(form, "addRecordAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    const durability::Snapshot after = stored();
    liftFault();

    QCOMPARE(answerer.summaries().size(), 1);
    QCOMPARE(answerer.summaries()[0], box(propertiesNotSaved(fault, mounted)));
    report("new record (F1)", before, after);
    // No row left behind, the focus back where it was, still browsing.
    QCOMPARE(form.records()->rowCount(), int(records.size()));
    QCOMPARE(recordList(form)->currentIndex().row(), rowOf(form, 2));
    QVERIFY(!form.isEditing());
    QVERIFY(actionNamed(form, "addRecordAction")->isEnabled());

    answerer.answer([](QWidget *modal) {
        if (auto *dialog = qobject_cast<PropertiesDialog *>(modal))
            okButton(*dialog)->click();
        else
            modal->close();
    });
    actionNamed(form, "addRecordAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    QVERIFY(form.isEditing());
    QCOMPARE(form.records()->rowCount(), int(records.size()) + 1);
    actionNamed(form, "editAction")->trigger();
    QVERIFY(!form.isEditing());
    QCOMPARE(journal::Journal(base).list().size(), records.size() + 1);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
}

void WriteFaults::deleteRecord()
{
    QFETCH(int, fault);
    ModalWatcher answerer;
    MainWindow form(base);
    startOn(form, 2);
    if (QTest::currentTestFailed())
        return;

    // The settings file with the title alone, and a few bytes for a date text
    // that grows while the command starts; the date's own line is longer than
    // that.
    const QString caption =
        inLanguage("Новая запись от ", "New record of ") + datetext::dateTimeText(stamp::now(), DateSettings::fromSystem());
    titleOnlyBytes = QByteArray("[Dream]\r\nTitle=" + caption.toUtf8() + "\r\n").size() + 4;
    if (const QString why = unavailable(Fault(fault)); !why.isEmpty())
        QSKIP(qPrintable(why));
    if (const QString error = applyFault(Fault(fault)); !error.isEmpty())
        QFAIL(qPrintable(error));
    const durability::Snapshot before = stored();
    const bool fails = fault == ReadOnlyFolder;
    answerer.answer(QMessageBox::Yes);
    if (fails)
        answerer.answer(QMessageBox::Ok);
    actionNamed(form, "deleteAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    const durability::Snapshot after = stored();
    liftFault();

    // The tmpfs's own trash takes the files; a read-only one has none.
    const QString named = inLanguage("Удалить запись «%1» от %2", "Delete the record “%1” of %2")
                              .arg(records[2].title, records[2].date);
    const QString question = box(
        fails ? named
                + inLanguage(" навсегда? В папке этого журнала нет корзины: запись нельзя будет вернуть.",
                             " for good? This journal's folder has no trash: the record cannot be brought back.")
              : named + u'?');
    if (!fails) {
        // Removing a file needs no room: a full disk is exactly when the user
        // deletes, and that must work.
        QCOMPARE(answerer.summaries(), QStringList{question});
        QCOMPARE(form.records()->rowCount(), int(records.size()) - 1);
        QVERIFY(!QFile::exists(ini(2)));
        QVERIFY(!QFile::exists(txt(2)));
        QCOMPARE(journal::Journal(base).list().size(), records.size() - 1);
        durability::Snapshot kept = before;
        kept.erase(QFile::encodeName(QStringLiteral("Data/") + records[2].stamp + QStringLiteral(".ini")));
        kept.erase(QFile::encodeName(QStringLiteral("Data/") + records[2].stamp + QStringLiteral(".txt")));
        // The record's files went to the file system's own trash, and
        // nothing else changed.
        durability::Snapshot outside = after;
        QStringList inTrash;
        for (auto it = outside.begin(); it != outside.end();) {
            if (it->first.startsWith(".Trash-")) {
                inTrash << QFile::decodeName(it->first);
                it = outside.erase(it);
            } else {
                ++it;
            }
        }
        const QString trashed = QStringLiteral("/files/") + records[2].stamp;
        QVERIFY2(inTrash.filter(trashed + QStringLiteral(".ini")).size() == 1, qPrintable(inTrash.join(u' ')));
        QVERIFY2(inTrash.filter(trashed + QStringLiteral(".txt")).size() == 1, qPrintable(inTrash.join(u' ')));
        const QStringList changed = durability::differences(kept, outside);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
        std::printf("fault injected: delete (F8) under %s; deleting needs no room and succeeded\n",
                    QTest::currentDataTag());
        return;
    }

    QCOMPARE(answerer.summaries(), (QStringList{question, box(inLanguage("Не удалось удалить файл %1: %2.", "Could not delete the file %1: %2.").arg(ini(2), reasonFor(fault, mounted)))}));
    report("delete (F8)", before, after);
    // The settings file stands, so the row stays, still the current one.
    QCOMPARE(form.records()->rowCount(), int(records.size()));
    QCOMPARE(recordList(form)->currentIndex().row(), rowOf(form, 2));

    answerer.answer(QMessageBox::Yes);
    actionNamed(form, "deleteAction")->trigger();
    QTRY_VERIFY(answerer.allAnswered());
    QCOMPARE(form.records()->rowCount(), int(records.size()) - 1);
    QVERIFY(!QFile::exists(ini(2)));
    QVERIFY(!QFile::exists(txt(2)));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
}

} // namespace

int main(int argc, char **argv)
{
    // Namespaces must be entered while the process has a single thread,
    // before Qt starts any.
    ownMounts = enterOwnMountNamespace(mountNote);
    QApplication app(argc, argv);
    WriteFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "durability_faults.moc"
