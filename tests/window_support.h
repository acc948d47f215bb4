#pragma once

#include "modalwatcher.h"
#include "windowparts.h"
#include "windowtest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

class MainWindow;
class QAction;

// What the window tests share: a program folder of their own, the main window
// shown on it, and clicks and looks at it as a user makes them. The parts of
// the window are found by name (windowparts.h); the modal boxes it opens are
// answered by a ModalWatcher (modalwatcher.h), which each test class gets
// from its base, WindowTest (windowtest.h).
namespace windowtest {

// How long a test waits for what the program does on its own time (the
// watch on the folder, a draft, a search on worker threads) before it fails:
// far longer than any of it takes on a busy machine, and well inside the
// test's time limit. A test that passes never waits this long.
constexpr int kPatienceMs = 30000;

// A temporary program folder with a data folder and an awareness list,
// removed with everything in it when the object goes.
class ProgramFolder
{
public:
    enum DataFolder { WithDataFolder, WithoutDataFolder };

    explicit ProgramFolder(DataFolder data = WithDataFolder);

    bool isValid() const { return dir.isValid(); }
    QString basePath() const;        // ends with '/'
    QString dataPath() const;        // basePath() + "Data/"
    QString path(const QString &relative) const { return basePath() + relative; }

    // Record files in the data folder: stamp.ini with the given bytes and,
    // unless text is nullopt, stamp.txt.
    void writeRecord(const QString &stamp, const QByteArray &settings,
                     const std::optional<QByteArray> &text = QByteArray()) const;

    void writeFile(const QString &relative, const QByteArray &bytes) const;
    // The file's bytes, or nullopt when it cannot be read.
    std::optional<QByteArray> readFile(const QString &relative) const;
    // The names in the data folder, sorted.
    QStringList dataFiles() const;
    // The names of the journal's drafts on this machine, of every window,
    // and what their writes left, sorted.
    QStringList draftFiles() const;

private:
    QTemporaryDir dir;
};

// A settings file with the given keys of section "Dream", in that order, as
// the program writes it (UTF-8, CR LF).
QByteArray settingsFile(const QList<std::pair<QString, QString>> &keys);
QByteArray settingsFile(const QString &title, const QString &awareness, const QString &date);

// Creates the main window on the folder, shows it (which loads the list) and
// waits until it is the active window; nullptr when it never becomes active.
std::unique_ptr<MainWindow> openWindow(const ProgramFolder &folder);
// The same on a journal folder given by its path, ending with '/'.
// Both start as a first start does: what earlier windows left is forgotten.
std::unique_ptr<MainWindow> openWindow(const QString &basePath);
// The same, with the layout, order and focus the last closed window left,
// as a restart of the program finds them.
std::unique_ptr<MainWindow> reopenWindow(const QString &basePath);

// A key pressed and released as the keyboard does it: to the focused widget.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed into the focused widget, any character included; a line break
// is the Return key.
void typeText(const QString &text);
// Makes the window active again, as the window manager does when a box it
// opened closes (the offscreen platform leaves no window active then); false
// when it does not become active.
bool reactivate(QWidget &window);

// A left click in the middle of a row of the list.
void clickRow(MainWindow &window, int row);
// A left click in the middle of a column header of the list.
void clickHeader(MainWindow &window, int section);
// Opens the item's menu from the menu bar and clicks the item, as with the
// mouse; false when the menu did not open.
bool clickMenuItem(MainWindow &window, QAction *item);

// The texts of one column of the list, top to bottom.
QStringList columnTexts(const MainWindow &window, int column);
// The title of the focused row, or a null string when no row has the focus.
QString currentTitle(const MainWindow &window);
// The titles of the selected rows.
QStringList selectedTitles(const MainWindow &window);

} // namespace windowtest
