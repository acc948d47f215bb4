/*
 * Builds the throwaway program folders the window tests run on, and drives and reads the main
 * window as a user would. A ProgramFolder's constructor points XDG_STATE_HOME at one temporary
 * directory shared by the whole process and then fills its own temporary folder. writeRecord and
 * writeFile lay out record fixtures before openWindow, and readFile, dataFiles and draftFiles look
 * at what the window left afterwards. openWindow clears the remembered window state and then goes
 * through reopenWindow, which only shows the window and waits for it to become active. The click
 * and look helpers reach the list through recordList.
 */
#include "window_support.h"

#include "draftowner.h"
#include "mainwindow.h"
#include "windowmemory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace windowtest {

namespace {

// The awareness list put into every program folder: five numbered levels, one per line, in UTF-8
// with CR LF endings, the same line form settingsFile uses.
const QByteArray kAwarenessList = QByteArrayLiteral("1 - Обычный сон\r\n"
                                                    "2 - Яркий сон\r\n"
                                                    "3 - Смутное осознание\r\n"
                                                    "4 - Осознанный сон\r\n"
                                                    "5 - Полный контроль\r\n");

} // namespace

ProgramFolder::ProgramFolder(DataFolder data)
{
    // The user's local state (drafts) of every window in the test, never
    // the real one.
    static QTemporaryDir state;
    // Set on every construction, while the static directory is made only once, so every folder in
    // the process shares one state location.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // When the temporary folder could not be made, nothing is written; callers find out through
    // isValid().
    if (!dir.isValid())
        return;
    if (data == WithDataFolder)
        QDir(dir.path()).mkdir(QStringLiteral("Data"));
    // Written at the folder's top rather than in Data, so the awareness list exists even
    // WithoutDataFolder.
    writeFile(QStringLiteral("Perception.txt"), kAwarenessList);
}

QString ProgramFolder::basePath() const
{
    // Relative names are joined straight on: path("Data/x.ini") gives the temporary path, then
    // /Data/x.ini.
    return dir.path() + u'/';
}

QString ProgramFolder::dataPath() const
{
    return basePath() + QStringLiteral("Data/");
}

void ProgramFolder::writeRecord(const QString &stamp, const QByteArray &settings,
                                const std::optional<QByteArray> &text) const
{
    // A record is named by its stamp: "45000.1" gives Data/45000.1.ini and, with text,
    // Data/45000.1.txt. Without the Data folder the open fails and writeFile stops the test
    // program.
    writeFile(QStringLiteral("Data/") + stamp + QStringLiteral(".ini"), settings);
    // nullopt writes no text file at all, while the default empty QByteArray writes an empty one;
    // the tests tell these two apart.
    if (text)
        writeFile(QStringLiteral("Data/") + stamp + QStringLiteral(".txt"), *text);
}

void ProgramFolder::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile file(path(relative));
    // A fixture that cannot be built must not pass for a result.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(file.fileName()));
}

std::optional<QByteArray> ProgramFolder::readFile(const QString &relative) const
{
    QFile file(path(relative));
    // A file that cannot be opened gives nullopt, unlike an empty file, which gives an empty
    // array.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QStringList ProgramFolder::dataFiles() const
{
    // Hidden and system entries are listed too, so any dot-file a write leaves behind shows up in
    // a count.
    QStringList names = QDir(dataPath()).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The open window's hold on the journal, gone when it closes.
    names.removeIf([](const QString &name) { return name.startsWith(QStringLiteral(".morvanta-lock-")); });
    return names;
}

QStringList ProgramFolder::draftFiles() const
{
    QStringList names;
    // Walks the journal folder that DraftOwner derives from this base path, subfolders included,
    // and keeps bare file names; files ending in .lock are dropped.
    QDirIterator it(DraftOwner::journalFolder(basePath()), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileName().endsWith(u".lock"))
            names << it.fileName();
    }
    // Sorted, because the iterator's order is not fixed.
    names.sort();
    return names;
}

QByteArray settingsFile(const QList<std::pair<QString, QString>> &keys)
{
    // No escaping is done, so a key or value holding '=' or a line break goes in as it is.
    QByteArray bytes = QByteArrayLiteral("[Dream]\r\n");
    for (const auto &[key, value] : keys)
        bytes += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
    return bytes;
}

QByteArray settingsFile(const QString &title, const QString &awareness, const QString &date)
{
    // Title, Date, Perception is the order of the written lines; the awareness text goes under the
    // key Perception.
    return settingsFile({{QStringLiteral("Title"), title},
                         {QStringLiteral("Date"), date},
                         {QStringLiteral("Perception"), awareness}});
}

std::unique_ptr<MainWindow> openWindow(const ProgramFolder &folder)
{
    return openWindow(folder.basePath());
}

std::unique_ptr<MainWindow> openWindow(const QString &basePath)
{
    // Each test starts as a first start does, whatever an earlier one left.
    windowmemory::forget();
    return reopenWindow(basePath);
}

std::unique_ptr<MainWindow> reopenWindow(const QString &basePath)
{
    auto window = std::make_unique<MainWindow>(basePath);
    window->show();
    window->activateWindow();
    // A window that never becomes active is destroyed here and the caller gets nullptr, which the
    // tests check with QVERIFY.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Falls back to the active window when nothing has focus; when neither exists the key is
    // dropped without a sign.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

void typeText(const QString &text)
{
    // Focus is looked up again before each character, since a keystroke may move it. Typing stops
    // at the first character that finds no focused widget. Characters other than a line break go
    // as text with Key_unknown, so no key code is needed for them.
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        if (c == u'\n')
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool reactivate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void clickRow(MainWindow &window, int row)
{
    // Clicks the centre of column 0's cell, in the viewport coordinates that visualRect gives.
    const QRect cell = recordList(window)->visualRect(recordList(window)->model()->index(row, 0));
    QTest::mouseClick(recordList(window)->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void clickHeader(MainWindow &window, int section)
{
    QHeaderView *header = recordList(window)->header();
    // The section's position in the viewport plus half its width: a section at 100 that is 80 wide
    // is clicked at x 140, at half the header's height.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

bool clickMenuItem(MainWindow &window, QAction *item)
{
    QMenuBar *bar = window.menuBar();
    // Only items held directly by a top-level menu are found; an item in a submenu gives false.
    for (QAction *title : bar->actions()) {
        QMenu *menu = title->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        // The menu opens only after the title click, so the item's geometry is read once it is
        // visible.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        const QPoint at = menu->actionGeometry(item).center();
        // The move makes the item the active one before the click lands on it.
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        // True only when the menu closes after the click.
        return QTest::qWaitFor([menu] { return !menu->isVisible(); });
    }
    return false;
}

QStringList columnTexts(const MainWindow &window, int column)
{
    const QAbstractItemModel *model = recordList(window)->model();
    QStringList texts;
    // Reads through the view's model, so the rows come in the model's order, and a hidden column
    // still gives its texts.
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QString currentTitle(const MainWindow &window)
{
    const QModelIndex current = recordList(window)->currentIndex();
    // Takes column 0 of the current row, whichever cell of it is current.
    return current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
}

QStringList selectedTitles(const MainWindow &window)
{
    QStringList titles;
    // Counts only fully selected rows, read at column 0, in the selection model's order, which
    // need not be top to bottom.
    const QModelIndexList rows = recordList(window)->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows)
        titles << row.data().toString();
    return titles;
}

} // namespace windowtest
