// Where the journal of an installed or portable program lives, and the main
// window working on that place: the folder found for each way the program
// can lie on disk, the per-user folder under HOME, a folder named with
// --data, and what a new or an existing journal there gets.

#include "window_support.h"

#include "journalfolder.h"
#include "mainwindow.h"
#include "programicon.h"
#include "propertiesdialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace windowtest;

namespace {

// Sample list in UTF-8 with CRLF line ends; newJournal expects this exact byte string to be copied
// into a new journal folder, and expects its two lines, without the line ends, to be offered in
// the awareness list.
const QByteArray kSample = QStringLiteral("1 - Обычный сон\r\n2 - Яркий сон\r\n").toUtf8();

// A file's or folder's permission bits, or -1 when it does not exist.
int modeOf(const QString &path)
{
    // lstat does not follow links, so a symbolic link reports its own mode rather than its
    // target's. The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the
    // file type: a folder with st_mode 040750 gives 0750.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, so makeProgram can place the sample under
    // prefix/share/morvanta in one call. A failed mkpath shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write also counts as failure, not just a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives nullopt rather than empty bytes, so comparing with
// std::optional(bytes) tells a missing file from an empty one.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

// How the program lies on disk.
enum class Layout {
    Unpacked,          // a writable folder holding the executable alone
    UnpackedWithData,  // the same, with a journal beside the executable
    Installed,         // <prefix>/bin beside <prefix>/share/morvanta
    InstalledWithData, // the same, with a Data folder in <prefix>/bin
};
// Which folder the journal must be in.
enum class Expected { ProgramFolder, PerUserFolder, ChosenFolder };

class InstallJournalTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeFound_data();
    void placeFound();
    void newJournal_data();
    void newJournal();
    void existingJournalIsKept_data();
    void existingJournalIsKept();
    void folderThatCannotBeMade_data();
    void folderThatCannotBeMade();
    void iconComesInEveryPngSize();

private:
    // <root>/prefix/bin, laid out as asked; the sample list is installed
    // for the installed layouts.
    QString makeProgram(Layout layout) const;
    QString perUserFolder() const;
    QString chosenFolder() const { return root->path() + QStringLiteral("/sync/dreams"); }

    // Made anew in init and dropped in cleanup, so every test starts with no per-user folder and
    // no chosen folder.
    std::unique_ptr<QTemporaryDir> root;
};

void InstallJournalTest::initTestCase()
{
    // The per-user folder is named after the program.
    QCoreApplication::setApplicationName(QStringLiteral("Morvanta"));
    // With XDG_DATA_HOME unset, AppDataLocation falls back to HOME/.local/share/<application
    // name>; placeFound checks exactly that path.
    qunsetenv("XDG_DATA_HOME");
}

void InstallJournalTest::init()
{
    // A fresh temporary root for each test. HOME points into it, so the per-user folder resolves
    // to <root>/home/.local/share/Morvanta, which nothing here creates.
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    QVERIFY(QDir().mkpath(root->path() + QStringLiteral("/home")));
    qputenv("HOME", QFile::encodeName(root->path() + QStringLiteral("/home")));
}

void InstallJournalTest::cleanup()
{
    root.reset();
}

QString InstallJournalTest::makeProgram(Layout layout) const
{
    // The installed layouts differ from the unpacked ones only by the sample list under
    // share/morvanta next to bin. The WithData layouts add an empty Data folder. The returned bin
    // path is what find takes as the program folder.
    const QString bin = root->path() + QStringLiteral("/prefix/bin");
    QDir().mkpath(bin);
    if (layout == Layout::Installed || layout == Layout::InstalledWithData)
        writeFile(root->path() + QStringLiteral("/prefix/share/morvanta/Perception.txt"), kSample);
    if (layout == Layout::UnpackedWithData || layout == Layout::InstalledWithData)
        QDir().mkdir(bin + QStringLiteral("/Data"));
    return bin;
}

QString InstallJournalTest::perUserFolder() const
{
    // Depends on HOME from init and the application name from initTestCase, so it is only
    // meaningful after both have run.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void InstallJournalTest::placeFound_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("dataOption");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("unpacked, writable: portable") << Layout::Unpacked << false << Expected::ProgramFolder;
    QTest::newRow("unpacked with a journal") << Layout::UnpackedWithData << false << Expected::ProgramFolder;
    // Writable as root, and still no journal in a system folder.
    QTest::newRow("installed, writable") << Layout::Installed << false << Expected::PerUserFolder;
    QTest::newRow("installed, Data beside the program") << Layout::InstalledWithData << false
                                                        << Expected::ProgramFolder;
    // --data takes precedence over the per-user folder that an installed layout would otherwise
    // get.
    QTest::newRow("installed, --data") << Layout::Installed << true << Expected::ChosenFolder;
    // --data also takes precedence over a journal already beside an unpacked program.
    QTest::newRow("unpacked with a journal, --data") << Layout::UnpackedWithData << true << Expected::ChosenFolder;
}

void InstallJournalTest::placeFound()
{
    QFETCH(Layout, layout);
    QFETCH(bool, dataOption);
    QFETCH(Expected, expected);

    const QString program = makeProgram(layout);
    // Guards the environment. If the per-user path resolved anywhere else, the existence checks at
    // the end would look at the wrong folder.
    QCOMPARE(perUserFolder(), root->path() + QStringLiteral("/home/.local/share/Morvanta"));
    // Listed before find runs, so the comparison afterwards shows find added nothing beside the
    // program. For the Unpacked row, this means the program folder is chosen without a Data folder
    // being made in it.
    const QStringList programFiles = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const journalfolder::Place place
        = journalfolder::find(program, dataOption ? chosenFolder() : QString(), perUserFolder());
    QCOMPARE(place.error, QString());
    const QString wanted = expected == Expected::ProgramFolder ? program
        : expected == Expected::PerUserFolder                  ? perUserFolder()
                                                               : chosenFolder();
    // find returns the folder with a trailing slash.
    QCOMPARE(place.folder, wanted + u'/');
    QVERIFY(QFileInfo(place.folder).isDir());
    // Nothing is added beside the program, and no other place is made.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), programFiles);
    // Exactly one place may exist afterwards. The per-user and chosen folders exist only when they
    // were the expected answer.
    QCOMPARE(QFileInfo::exists(perUserFolder()), expected == Expected::PerUserFolder);
    QCOMPARE(QFileInfo::exists(chosenFolder()), expected == Expected::ChosenFolder);
}

void InstallJournalTest::existingJournalIsKept_data()
{
    QTest::addColumn<QString>("existing"); // what the folder holds already

    QTest::newRow("the user's own list") << QStringLiteral("list");
    QTest::newRow("a journal whose list was deleted") << QStringLiteral("data");
    QTest::newRow("a dangling link named as the list") << QStringLiteral("link");
}

void InstallJournalTest::existingJournalIsKept()
{
    QFETCH(QString, existing);

    const QString program = makeProgram(Layout::Installed);
    const QString folder = perUserFolder() + u'/';
    QVERIFY(QDir().mkpath(folder));
    // Preset to 0750 so that the check after find shows an existing folder is not tightened to the
    // 0700 that newJournal expects of a folder find creates.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadGroup | QFile::ExeGroup));
    const QString list = folder + QStringLiteral("Perception.txt");
    const QByteArray own = "1 - мой список\n";
    if (existing == QLatin1String("list")) {
        QVERIFY(writeFile(list, own));
        // 0640 differs from the 0600 a new list gets, so any rewrite or chmod by find would show.
        QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    } else if (existing == QLatin1String("data")) {
        QVERIFY(QDir().mkdir(folder + QStringLiteral("Data")));
    } else {
        // The link points at <root>/nowhere, which never exists, so the link dangles.
        QVERIFY(QFile::link(root->path() + QStringLiteral("/nowhere"), list));
    }

    // Two starts: the second run must find the same folder and leave what the first one left.
    for (int start = 0; start < 2; ++start) {
        const journalfolder::Place place = journalfolder::find(program, QString(), perUserFolder());
        QCOMPARE(place.error, QString());
        QCOMPARE(place.folder, folder);
    }
    // An existing folder keeps its mode; the list is the user's.
    QCOMPARE(modeOf(folder), 0750);
    if (existing == QLatin1String("list")) {
        QCOMPARE(readFile(list), std::optional(own));
        QCOMPARE(modeOf(list), 0640);
    } else if (existing == QLatin1String("data")) {
        // A folder holding only Data is an existing journal, so the sample list is not copied back
        // into it.
        QVERIFY(!QFileInfo::exists(list));
    } else {
        QVERIFY(QFileInfo(list).isSymLink());
        // The link is not followed to create its target.
        QVERIFY(!QFileInfo::exists(root->path() + QStringLiteral("/nowhere")));
    }
}

void InstallJournalTest::folderThatCannotBeMade_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder

    QTest::newRow("a file") << QStringLiteral("notes.txt");
    // A path through a regular file, where no folder can be made at all.
    QTest::newRow("inside a file") << QStringLiteral("notes.txt/dreams");
}

void InstallJournalTest::folderThatCannotBeMade()
{
    QFETCH(QString, chosen);

    const QString program = makeProgram(Layout::Installed);
    const QString file = root->path() + QStringLiteral("/notes.txt");
    // Its content is compared afterwards to prove find neither replaced nor truncated it.
    QVERIFY(writeFile(file, "мои заметки"));
    const QString path = root->path() + u'/' + chosen;

    const journalfolder::Place place = journalfolder::find(program, path, perUserFolder());
    QCOMPARE(place.folder, QString());
    // The error message names the full chosen path.
    QCOMPARE(place.error, QStringLiteral("Не удалось создать папку %1: на месте папки — файл").arg(path));
    QCOMPARE(readFile(file), std::optional(QByteArray("мои заметки")));
    // A failed --data folder does not fall back to the per-user folder.
    QVERIFY(!QFileInfo::exists(perUserFolder()));
}

void InstallJournalTest::newJournal_data()
{
    QTest::addColumn<bool>("dataOption");

    QTest::newRow("per-user folder") << false;
    // The chosen folder is <root>/sync/dreams, and neither sync nor dreams exists yet, so find
    // must create the parents too.
    QTest::newRow("--data, parents missing") << true;
}

void InstallJournalTest::newJournal()
{
    QFETCH(bool, dataOption);

    const QString program = makeProgram(Layout::Installed);
    const journalfolder::Place place
        = journalfolder::find(program, dataOption ? chosenFolder() : QString(), perUserFolder());
    QCOMPARE(place.error, QString());
    QCOMPARE(place.folder, (dataOption ? chosenFolder() : perUserFolder()) + u'/');
    QCOMPARE(readFile(place.folder + QStringLiteral("Perception.txt")), std::optional(kSample));
    // A folder find creates gets 0700, and the copied list gets 0600.
    QCOMPARE(modeOf(place.folder), 0700);
    QCOMPARE(modeOf(place.folder + QStringLiteral("Perception.txt")), 0600);

    // Declared outside the window's scope, so problems() can be read after the window has been
    // destroyed.
    ModalWatcher watcher;
    {
        const auto window = openWindow(place.folder);
        QVERIFY(window);
        QStringList offered;
        // Registered before F1 so it is ready when the modal opens. It reads the list only from a
        // PropertiesDialog, but presses Return on every modal it answers.
        watcher.answer([&offered](QWidget *modal) {
            if (auto *form = qobject_cast<PropertiesDialog *>(modal)) {
                (void)QTest::qWaitForWindowActive(form);
                for (int i = 0; i < awarenessList(*form)->count(); ++i)
                    offered << awarenessList(*form)->item(i)->text();
            }
            pressKey(Qt::Key_Return);
        });
        pressKey(Qt::Key_F1);
        // Focus goes back to the main window after the modal closes, so the typed text reaches it.
        QVERIFY(reactivate(*window));
        // The awareness list is the sample copied into the journal's folder.
        QCOMPARE(offered, QStringList({QStringLiteral("1 - Обычный сон"), QStringLiteral("2 - Яркий сон")}));
        QVERIFY(window->isEditing());
        // Typed while editing; F2 then ends the edit, and the checks below expect the record to be
        // on disk.
        typeText(QStringLiteral("Сон в новом доме"));
        pressKey(Qt::Key_F2);
        QVERIFY(!window->isEditing());
    }
    QCOMPARE(watcher.problems(), QString());

    const QDir data(place.folder + QStringLiteral("Data"));
    const QStringList texts = data.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // One record: exactly one .txt holding the typed text in UTF-8, and one .ini.
    QCOMPARE(texts.size(), 1);
    QCOMPARE(readFile(data.filePath(texts.constFirst())), std::optional(QStringLiteral("Сон в новом доме").toUtf8()));
    QCOMPARE(data.entryList({QStringLiteral("*.ini")}, QDir::Files).size(), 1);
    // Nothing lands beside the program.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void InstallJournalTest::iconComesInEveryPngSize()
{
    // Read with Qt's built-in PNG reader: no image plug-in is needed.
    const QIcon icon = programicon::icon();
    // The PNG files are read from the source tree, not from installed resources.
    const QDir pictures(QStringLiteral(MORVANTA_SOURCE_DIR "/resources/icons"));
    const QStringList files = pictures.entryList({QStringLiteral("morvanta-*.png")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        const QSize size = QImage(pictures.filePath(name)).size();
        QVERIFY2(icon.availableSizes().contains(size), qPrintable(name));
        QCOMPARE(icon.pixmap(size).size(), size);
    }
    // With every file's size present, an equal count means the icon offers no other sizes. This
    // holds only while no two PNG files share a size.
    QCOMPARE(icon.availableSizes().size(), files.size());
}

QTEST_MAIN(InstallJournalTest)
#include "install_journal.moc"
