#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

// The parts of the main window and its dialogs, found by the object names a
// test can rely on; the widgets themselves are private. A part that is not
// there stops the test program: the fixture is broken, not the behaviour.
template<typename T>
T *partNamed(const QObject &owner, const char *name)
{
    T *found = owner.findChild<T *>(QLatin1StringView(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(owner.objectName()), T::staticMetaObject.className(), name);
    return found;
}

inline QAction *actionNamed(const QObject &window, const char *name)
{
    return partNamed<QAction>(window, name);
}

inline QMenu *menuNamed(const QObject &window, const char *name)
{
    return partNamed<QMenu>(window, name);
}

// The main window.
inline QTreeView *recordList(const QObject &window)
{
    return partNamed<QTreeView>(window, "recordList");
}

inline QPlainTextEdit *textPane(const QObject &window)
{
    return partNamed<QPlainTextEdit>(window, "textPane");
}

inline QLabel *recordCountLabel(const QObject &window)
{
    return partNamed<QLabel>(window, "recordCountLabel");
}

inline QLabel *characterCountLabel(const QObject &window)
{
    return partNamed<QLabel>(window, "characterCountLabel");
}

// The properties dialog.
inline QLineEdit *titleEdit(const QObject &dialog)
{
    return partNamed<QLineEdit>(dialog, "titleEdit");
}

inline QLineEdit *dateEdit(const QObject &dialog)
{
    return partNamed<QLineEdit>(dialog, "dateEdit");
}

inline QListWidget *awarenessList(const QObject &dialog)
{
    return partNamed<QListWidget>(dialog, "awarenessList");
}

// Both dialogs.
inline QPushButton *okButton(const QObject &dialog)
{
    return partNamed<QPushButton>(dialog, "okButton");
}

inline QLabel *labelNamed(const QObject &dialog, const char *name)
{
    return partNamed<QLabel>(dialog, name);
}
