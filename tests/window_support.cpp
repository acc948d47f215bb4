#include "window_support.h"

#include "mainform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace windowtest {

namespace {

// Far longer than any answer takes, far shorter than the test's time limit.
constexpr qint64 kStuckMs = 5000;

const QByteArray kAwarenessList = QByteArrayLiteral("1 - Обычный сон\r\n"
                                                    "2 - Яркий сон\r\n"
                                                    "3 - Смутное осознание\r\n"
                                                    "4 - Осознанный сон\r\n"
                                                    "5 - Полный контроль\r\n");

ModalBox describe(QWidget *modal)
{
    ModalBox box;
    box.className = QString::fromLatin1(modal->metaObject()->className());
    box.caption = modal->windowTitle();
    if (const auto *message = qobject_cast<QMessageBox *>(modal)) {
        box.text = message->text();
        box.icon = message->icon();
        box.buttons = message->standardButtons();
        if (QPushButton *b = message->defaultButton())
            box.defaultButton = message->standardButton(b);
    }
    return box;
}

QString summary(const ModalBox &box)
{
    return QStringLiteral("%1 \"%2\" %3").arg(box.className, box.caption, box.text);
}

// Closes a window nobody expected, choosing the answer that changes least.
void closeModal(QWidget *modal)
{
    if (auto *message = qobject_cast<QMessageBox *>(modal)) {
        for (const auto which : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Close}) {
            if (QAbstractButton *b = message->button(which)) {
                b->click();
                return;
            }
        }
        if (!message->buttons().isEmpty()) {
            message->buttons().constFirst()->click();
            return;
        }
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
        return;
    }
    modal->close();
}

} // namespace

ProgramFolder::ProgramFolder(DataFolder data)
{
    if (!dir.isValid())
        return;
    if (data == WithDataFolder)
        QDir(dir.path()).mkdir(QStringLiteral("Data"));
    writeFile(QStringLiteral("Perception.txt"), kAwarenessList);
}

QString ProgramFolder::basePath() const
{
    return dir.path() + u'/';
}

QString ProgramFolder::dataPath() const
{
    return basePath() + QStringLiteral("Data/");
}

void ProgramFolder::writeRecord(const QString &stamp, const QByteArray &settings,
                                const std::optional<QByteArray> &text) const
{
    writeFile(QStringLiteral("Data/") + stamp + QStringLiteral(".ini"), settings);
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
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QStringList ProgramFolder::dataFiles() const
{
    return QDir(dataPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

QByteArray settingsFile(const QList<std::pair<QString, QString>> &keys)
{
    QByteArray bytes = QByteArrayLiteral("[Dream]\r\n");
    for (const auto &[key, value] : keys)
        bytes += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
    return bytes;
}

QByteArray settingsFile(const QString &title, const QString &perception, const QString &date)
{
    return settingsFile({{QStringLiteral("Title"), title},
                         {QStringLiteral("Date"), date},
                         {QStringLiteral("Perception"), perception}});
}

ModalWatcher::ModalWatcher()
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalWatcher::poll);
    timer.start();
}

void ModalWatcher::answer(QMessageBox::StandardButton button)
{
    answers.push_back([this, button](QWidget *modal) {
        auto *message = qobject_cast<QMessageBox *>(modal);
        if (QAbstractButton *b = message ? message->button(button) : nullptr) {
            b->click();
            return;
        }
        complaints << QStringLiteral("no button %1 on %2").arg(int(button)).arg(summary(describe(modal)));
        closeModal(modal);
    });
}

void ModalWatcher::answer(Answer handler)
{
    answers.push_back(std::move(handler));
}

void ModalWatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (modal == current) {
        if (currentSince.elapsed() > kStuckMs) {
            complaints << QStringLiteral("still open after its answer: ") + summary(describe(modal));
            currentSince.restart();
            closeModal(modal);
        }
        return;
    }
    current = modal;
    currentSince.start();
    const ModalBox box = describe(modal);
    found.append(box);
    Answer reply;
    if (answers.empty()) {
        complaints << QStringLiteral("unexpected: ") + summary(box);
        reply = closeModal;
    } else {
        reply = std::move(answers.front());
        answers.pop_front();
    }
    // Answered from the event loop rather than from here: an answer that
    // opens another box must not stop this timer from seeing it.
    QTimer::singleShot(0, modal, [reply, modal] { reply(modal); });
}

std::unique_ptr<TMainForm> openWindow(const ProgramFolder &folder)
{
    return openWindow(folder.basePath());
}

std::unique_ptr<TMainForm> openWindow(const QString &basePath)
{
    auto window = std::make_unique<TMainForm>(basePath);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

void typeText(const QString &text)
{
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

void clickRow(TMainForm &window, int row)
{
    const QRect cell = window.List->visualRect(window.List->model()->index(row, 0));
    QTest::mouseClick(window.List->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void clickHeader(TMainForm &window, int section)
{
    QHeaderView *header = window.List->header();
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

bool clickMenuItem(TMainForm &window, QAction *item)
{
    QMenuBar *bar = window.menuBar();
    for (QAction *title : bar->actions()) {
        QMenu *menu = title->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        return QTest::qWaitFor([menu] { return !menu->isVisible(); });
    }
    return false;
}

QStringList columnTexts(const TMainForm &window, int column)
{
    const QAbstractItemModel *model = window.List->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QString currentTitle(const TMainForm &window)
{
    const QModelIndex current = window.List->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
}

QStringList selectedTitles(const TMainForm &window)
{
    QStringList titles;
    const QModelIndexList rows = window.List->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows)
        titles << row.data().toString();
    return titles;
}

} // namespace windowtest
