#pragma once

#include "fieldindex.h"
#include "searchquery.h"
#include "textsource.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;
class RecordListView;
class RecordModel;
class TextSearch;

// "Найти" and the search line above the record list: as the user types, the
// list shows only the records that hold every word of the line, the fields
// matched at once in memory and the texts read by worker threads; the words
// are marked in the text the pane shows, and the status bar tells how many
// records were found and how far the texts have been read.
class RecordSearch : public QObject
{
    Q_OBJECT

public:
    // The pane's text as it would be saved.
    using PaneText = std::function<QString()>;

    // window owns this and the find command; list shows model, pane shows
    // the focused text.
    RecordSearch(QWidget *window, RecordModel *model, RecordListView *list, QPlainTextEdit *pane, PaneText paneText);
    ~RecordSearch() override;

    // The search line above the list, in one widget with it.
    QWidget *listWithLine() const { return panel; }
    // A widget between the line and the list.
    void addUnderLine(QWidget *widget);
    void addTo(QMenu *menu) const;
    // count tells how many records the list shows, textCount of the shown
    // text; the search tells its progress there too.
    void usePanels(QLabel *count, QLabel *textCount);

    // The first panel as the list stands.
    void showCount();
    // Empties the line, so that every record is shown, and hides it.
    void clear();
    // While a text is edited the line takes no keys, as the list, and no
    // word is marked in the pane.
    void setEditing(bool on);
    // Where the texts are read from; tests put slow or failing ones here.
    void useTextSource(std::shared_ptr<const TextSource> source);

signals:
    // The list shows other rows: maybe another count, maybe none.
    void rowsShown();
    // Another record is focused: the window shows its text.
    void shownRecordChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLine();
    void queryTyped(const QString &text);
    // Shows the records the query finds: those whose fields hold its words
    // at once, the rest as their texts are read.
    void refilter();
    void textsMatched(const QList<int> &records);
    void textsEnded();
    void afterFilter();
    void goToFirstRow();
    void indexIsStale();
    void recordsRenumbered();
    void prepareIndex();
    // Marks the query's words in the pane; scrolls to the first when asked.
    void markWords(bool scroll);

    RecordModel *model;
    RecordListView *list;
    QPlainTextEdit *pane;
    PaneText paneText;
    QWidget *panel = nullptr;
    QLineEdit *line = nullptr;
    QAction *findAction = nullptr;
    QLabel *countPanel = nullptr;
    QLabel *textPanel = nullptr;

    SearchQuery query;
    // Made when the line opens, and again once the list has changed.
    FieldIndex index;
    bool indexStale = true;
    bool indexQueued = false;
    std::unique_ptr<TextSearch> texts;
    bool editing = false;
};
