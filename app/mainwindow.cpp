#include "mainwindow.h"

#include "aboutdialog.h"
#include "apperror.h"
#include "changefollower.h"
#include "command.h"
#include "conflictdialog.h"
#include "conflictmarks.h"
#include "conflictresolution.h"
#include "windowdrafts.h"
#include "fileerror.h"
#include "fittingstatusbar.h"
#include "fileerror.h"
#include "guarded.h"
#include "journalmenu.h"
#include "messages.h"
#include "panemode.h"
#include "programicon.h"
#include "recordeditor.h"
#include "panespelling.h"
#include "recordlistview.h"
#include "recordmodel.h"
#include "recordfilters.h"
#include "recordsearch.h"
#include "recordtrash.h"
#include "stamp.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "windowmemory.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using journal::Order;


namespace {

// The narrowest the record count's panel is, whatever its text.
constexpr int kCountPanelWidth = 120;

// How long a hint typed keys bring stays in the status bar.
constexpr int kHintMs = 5000;

} // namespace

MainWindow::MainWindow(const QString &basePath, QWidget *parent)
    : QMainWindow(parent), journal(basePath), settings(DateSettings::fromSystem())
{
    setObjectName(QStringLiteral("MainWindow"));
    // The mark shows while an edit is unsaved.
    setWindowTitle(QStringLiteral("Morvanta[*]"));
    setWindowIcon(programicon::icon());

    createWidgets();
    createActions();
    createHelpers();
    createMenus();
    createStatusBar();
    updateActions(false, false);
    drafts = new WindowDrafts(this, journal.basePath(), textPane, characterCountLabel, [this] { return editorText(); });

    if (const std::optional<Order> remembered = windowmemory::order())
        orderGroup->actions().at(int(*remembered))->setChecked(true);
    layoutRestored = windowmemory::restoreLayout(this, splitter, recordList);
    recordList->showOrder(order());

    // The data folder is made once, in the journal's folder. What writes cut
    // short by a crash left there is cleared by whoever holds the journal
    // (JournalClaim), never by a window that may be the second.
    journal.makeDataFolder();

#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
#endif
}

void MainWindow::createWidgets()
{
    createRecordList();
    createTextPane();
    createSearchAndFilters();
    createSplitter();
}

void MainWindow::createRecordList()
{
    model = new RecordModel(this);
    model->setDateSettings(settings, datetext::thisYear());
    recordList = new RecordListView(model);
    // A key released in the list or a click on it shows the focused text.
    recordList->installEventFilter(this);
    recordList->viewport()->installEventFilter(this);
    // A double click begins the edit, as F2 does.
    connect(recordList, &QAbstractItemView::doubleClicked, this,
            [this] { guarded::run(this, [this] { startEditingFromList(); }); });
    // Only a record in conflict can have its conflict resolved.
    connect(recordList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateActions(model->rowCount() > 0, editing); });
    // A click on a column header orders the list by that column.
    connect(recordList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < RecordModel::ColumnCount)
            guarded::run(this, [&] { setOrder(Order(column)); });
    });
}

void MainWindow::createTextPane()
{
    textPane = new QPlainTextEdit;
    textPane->setObjectName(QStringLiteral("textPane"));
    textPane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textPane->setTabChangesFocus(true);
    textPane->setAccessibleName(tr("Record text"));
    panemode::show(textPane, recordList, false);
    // Keys typed into the pane while it only shows the text get a hint.
    textPane->installEventFilter(this);
    connect(textPane, &QPlainTextEdit::textChanged, this, [this] {
        // The count follows the typing; the draft's warning stays until it
        // is over.
        if (editing && !drafts->showsFailure())
            characterCountLabel->setText(statustexts::characterCountText(editorText()));
    });
    connect(textPane->document(), &QTextDocument::modificationChanged, this,
            [this](bool changed) { setWindowModified(editing && changed); });
    spelling = new PaneSpelling(this, textPane);
}

void MainWindow::createSearchAndFilters()
{
    search = new RecordSearch(this, model, recordList, textPane, [this] { return editorText(); });
    connect(search, &RecordSearch::rowsShown, this, [this] { guarded::run(this, [this] { updateForRowCount(); }); });
    connect(search, &RecordSearch::shownRecordChanged, this, &MainWindow::showCurrentText);
    filters = new RecordFilters(this, model, recordList);
    search->addUnderLine(filters->bar());
    connect(filters, &RecordFilters::rowsShown, this, [this] { guarded::run(this, [this] { updateForRowCount(); }); });
    connect(filters, &RecordFilters::shownRecordChanged, this, &MainWindow::showCurrentText);
    connect(filters, &RecordFilters::newestFirstWanted, this, [this] { setOrder(Order::ByDate); });
}

void MainWindow::createSplitter()
{
    splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(search->listWithLine());
    splitter->addWidget(textPane);
    // The splitter puts the pane before the list among its children, which
    // is the order screen readers walk: the list comes first, as on screen.
    search->listWithLine()->stackUnder(textPane);
    splitter->setAccessibleName(tr("Records and record text"));
    splitter->handle(1)->setAccessibleName(tr("Border between the records and the text"));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    setTabOrder(recordList, textPane);
}

template<typename Run>
QAction *MainWindow::command(const char *name, const QString &text, const QKeySequence &key, const QString &hint,
                             Run run)
{
    return command::add(this, name, text, key, hint, [this, run] { (this->*run)(); });
}

QAction *MainWindow::orderCommand(const char *name, const QString &text, const QKeySequence &key,
                                  const QString &hint)
{
    // The group checks the item before it says it was chosen.
    QAction *action = command(name, text, key, hint, &MainWindow::sortList);
    action->setCheckable(true);
    orderGroup->addAction(action);
    return action;
}

void MainWindow::createActions()
{
    addRecordAction = command("addRecordAction", tr("Add"), Qt::Key_F1,
                              tr("Add a new record"), &MainWindow::addRecord);
    editAction = command("editAction", tr("Edit/Save"), Qt::Key_F2,
                         tr("Switch between viewing and editing"), &MainWindow::editOrSave);
    propertiesAction = command("propertiesAction", tr("Properties"), Qt::Key_F4,
                               tr("Open the window of the record's properties"), &MainWindow::editProperties);
    copyAction = command("copyAction", tr("Copy"), Qt::Key_F5,
                         tr("Copy the record's text to the clipboard"), &MainWindow::copyText);
    deleteAction = command("deleteAction", tr("Delete"), Qt::Key_F8,
                           tr("Delete the current record"), &MainWindow::deleteRecord);
    undoDeleteAction = command("undoDeleteAction", tr("Undo deletion"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                               tr("Bring back the last record deleted"), &MainWindow::undoDelete);
    resolveConflictAction = command("resolveConflictAction", tr("Resolve conflict…"), QKeySequence(),
                                    tr("Compare the two versions of a record after a sync conflict"),
                                    &MainWindow::resolveConflict);
    hideAction = command("hideAction", tr("Hide!"), Qt::Key_Escape,
                         tr("Hide from prying eyes"), &MainWindow::hideWindow);
    exitAction = command("exitAction", tr("Exit"), Qt::Key_F10, tr("Exit the program"),
                         &QWidget::close);
    aboutAction = command("aboutAction", tr("About"), QKeySequence(),
                          tr("Show the program's version and developer"),
                          &MainWindow::showAbout);

    // In the places of journal::Order.
    orderGroup = new QActionGroup(this);
    orderGroup->setExclusive(true);
    byTitleAction = orderCommand("byTitleAction", tr("By title"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                                 tr("Order the records by title"));
    byAwarenessAction = orderCommand("byAwarenessAction", tr("By awareness"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F2),
                                     tr("Order the records by awareness"));
    byDateAction = orderCommand("byDateAction", tr("By date"), QKeySequence(Qt::CTRL | Qt::Key_F3),
                                tr("Order the records by date"));
    byDateAction->setChecked(true);
}

void MainWindow::createHelpers()
{
    lookBack = new JournalMenu(this, journal, recordList, model, settings, [this]() -> std::optional<QString> {
        if (editing)
            return editorText();
        return std::nullopt;
    });
    follower = new ChangeFollower(this, journal, recordList, model);
    editor = new RecordEditor(this, journal, recordList, model, settings, follower);
    // Rows that came, went or changed take their places in the order; the
    // focused one stays focused.
    // A conflict copy comes and goes as a record file does.
    connect(follower, &ChangeFollower::listChanged, this, [this](const JournalChanges &changes) {
        conflictMarks->follow(changes);
        sortList();
        updateForRowCount();
    });
    connect(editor, &RecordEditor::listChanged, this, [this] {
        conflictMarks->refresh();
        sortList();
        updateForRowCount();
    });
    connect(follower, &ChangeFollower::shownRecordChanged, this, &MainWindow::showCurrentText);
}

void MainWindow::createMenus()
{
    recordMenu = menuBar()->addMenu(tr("Record"));
    recordMenu->setObjectName(QStringLiteral("recordMenu"));
    recordMenu->addAction(addRecordAction);
    recordMenu->addAction(editAction);
    recordMenu->addAction(propertiesAction);
    recordMenu->addAction(copyAction);
    recordMenu->addAction(deleteAction);
    recordMenu->addAction(undoDeleteAction);
    recordMenu->addSeparator();
    recordMenu->addAction(hideAction);
    recordMenu->addSeparator();
    recordMenu->addAction(exitAction);
    recordMenu->addSeparator();
    recordMenu->addAction(spelling->checkAction());
    // The spelling item says in a tooltip what to install when it cannot work.
    recordMenu->setToolTipsVisible(true);
    recordMenu->addAction(resolveConflictAction);
    // The row's own menu, and the pane's: the commands that apply there.
    recordList->setContextMenuPolicy(Qt::ActionsContextMenu);
    recordList->addActions({addRecordAction, editAction, propertiesAction, copyAction, deleteAction,
                            undoDeleteAction});
    auto *separator = new QAction(recordList);
    separator->setSeparator(true);
    recordList->addAction(separator);
    recordList->addAction(resolveConflictAction);
    spelling->setRecordCommands({editAction, copyAction, propertiesAction});

    orderMenu = menuBar()->addMenu(tr("Order"));
    orderMenu->setObjectName(QStringLiteral("orderMenu"));
    orderMenu->addActions(orderGroup->actions());

    journalMenu = menuBar()->addMenu(tr("Journal"));
    journalMenu->setObjectName(QStringLiteral("journalMenu"));
    search->addTo(journalMenu);
    lookBack->addTo(journalMenu);
    journalMenu->addSeparator();
    filters->addTo(journalMenu);

    helpMenu = menuBar()->addMenu(tr("Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(aboutAction);
}

void MainWindow::createStatusBar()
{
    // The panels grow with their texts, a large count or a large font, and
    // the window with them, so that neither is ever cut.
    setStatusBar(new FittingStatusBar);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    recordCountLabel = new StatusPanel(kCountPanelWidth, Qt::AlignCenter);
    recordCountLabel->setObjectName(QStringLiteral("recordCountLabel"));
    // A screen reader reads a panel's text as its name.
    recordCountLabel->setAccessibleDescription(tr("Number of records in the journal"));
    characterCountLabel = new StatusPanel(0, Qt::AlignLeft | Qt::AlignVCenter);
    characterCountLabel->setObjectName(QStringLiteral("characterCountLabel"));
    characterCountLabel->setAccessibleDescription(tr("Number of characters in the record's text"));
    if (auto *grip = statusBar()->findChild<QSizeGrip *>())
        grip->setAccessibleName(tr("Window size"));
    statusBar()->addWidget(recordCountLabel);
    statusBar()->addWidget(filters->undatedPanel());
    statusBar()->addWidget(characterCountLabel, 1);
    conflictCountLabel = new StatusPanel(0, Qt::AlignCenter);
    conflictCountLabel->setObjectName(QStringLiteral("conflictCountLabel"));
    statusBar()->addPermanentWidget(conflictCountLabel);
    search->usePanels(recordCountLabel, characterCountLabel);
    conflictMarks = new ConflictMarks(model, journal.dataFolder().toString(), conflictCountLabel, this);
    conflictMarks->waitWhile(
        [this] { return editing || QApplication::activeModalWidget() != nullptr || model->isFiltered(); });
    // What the marks say decides whether a conflict can be resolved.
    connect(conflictMarks, &ConflictMarks::marksShown, this, [this](bool rowsAdded) {
        if (rowsAdded)
            sortList();
        updateForRowCount();
    });
}

bool MainWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        showHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    case QEvent::LocaleChange:
        settings = DateSettings::fromSystem();
        model->setDateSettings(settings, datetext::thisYear());
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == textPane && event->type() == QEvent::KeyPress && !editing) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool typing = !key->text().isEmpty() && key->text().front().isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typing)
            statusBar()->showMessage(tr("To edit the text, press F2"), kHintMs);
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == recordList && event->type() == QEvent::KeyPress && recordList->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded::run(this, [this] { startEditingFromList(); });
            return true;
        }
    }
    // Filters see the clicks on a disabled list too; during an edit one
    // would reload the pane over the unsaved text.
    if (!recordList->isEnabled())
        return QMainWindow::eventFilter(watched, event);
    const bool keyUp = watched == recordList && event->type() == QEvent::KeyRelease;
    const bool click = watched == recordList->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (keyUp || click)
        guarded::run(this, [this] { showCurrentText(); });
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown) {
        shown = true;
        const QScreen *s = screen();
        if (s && !layoutRestored)
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
        // The one pass over the data folder: what else needs its names at
        // start-up (conflict copies, stray texts, an old version's drafts)
        // takes them from it.
        auto dataNames = std::make_shared<std::vector<QByteArray>>();
        guarded::run(this, [&] { loadJournal(*dataNames); });
        QTimer::singleShot(0, this, [this, dataNames] { guarded::run(this, [&] { recoverDraft(dataNames.get()); }); });
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(saveBeforeClosing(true));
    if (event->isAccepted())
        rememberLayout();
}

void MainWindow::loadJournal(std::vector<QByteArray> &dataNames)
{
    std::vector<store::ListedRecord> rows = follower->start(&dataNames);
    // Only a sync tool's temporary files are left out.
    syncconflicts::completeList(rows, {});
    model->setRows(std::move(rows));
    conflictMarks->refreshFrom(dataNames);
    sortList();
    if (model->rowCount() > 0) {
        // A record deleted since falls back to the first row.
        const int remembered =
            model->rowOf(RecordFiles(journal.dataFolder(), windowmemory::focusedRecord(journal.basePath())));
        recordList->focusRow(std::max(remembered, 0));
        recordList->scrollTo(recordList->currentIndex());
        recordList->setFocus();
        showCurrentText();
    }
    updateForRowCount();
}

void MainWindow::rememberLayout() const
{
    windowmemory::saveLayout(this, splitter, recordList->header());
    windowmemory::saveOrder(order());
    if (hasCurrent())
        windowmemory::saveFocusedRecord(journal.basePath(), model->at(currentRow()).files.settingsFileName());
}

bool MainWindow::saveBeforeClosing(bool canAsk)
{
    if (!editing)
        return true;
    if (canAsk) {
        switch (messages::askYesNoCancel(this, tr("Saving"), tr("Save before exiting?"))) {
        case messages::Answer::Yes:
            break;
        case messages::Answer::No:
            drafts->discard();
            return true;
        case messages::Answer::Cancel:
            // Back to the edit, the text as it was.
            textPane->setFocus();
            return false;
        }
    }
    try {
        // A save the user declined keeps the window open, as a failed one.
        return finishEditing(canAsk);
    } catch (const AppError &e) {
        if (canAsk)
            messages::showError(this, e.message(), e.details());
        return false;
    }
}

#ifndef QT_NO_SESSIONMANAGER
void MainWindow::commitData(QSessionManager &manager)
{
    // Asking whether the user may be asked is itself a request to the
    // session: only an edit in progress makes one.
    if (!editing)
        return;
    // The desktop session is ending: the question of a closing window; when
    // the session allows no question, the text is saved rather than lost.
    const bool canAsk = manager.allowsInteraction();
    const bool mayEnd = saveBeforeClosing(canAsk);
    if (canAsk)
        manager.release();
    if (!mayEnd)
        manager.cancel();
}
#else
void MainWindow::commitData(QSessionManager &) {}
#endif

void MainWindow::showHint(const QString &hint)
{
    // A highlighted menu item's hint covers the whole bar; when the menu
    // closes the hint is empty and the two labels come back.
    if (hint.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(hint);
}

void MainWindow::updateActions(bool hasRows, bool editing)
{
    addRecordAction->setEnabled(!editing);
    editAction->setEnabled(hasRows);
    propertiesAction->setEnabled(hasRows && !editing);
    deleteAction->setEnabled(hasRows && !editing);
    // While the text is edited, Ctrl+Z is the text's own undo.
    undoDeleteAction->setEnabled(lastDeleted.has_value() && !editing);
    // A copy whose record is gone has nothing to be compared with: it is a
    // record of its own.
    const syncconflicts::Conflict *conflict =
        hasRows && hasCurrent() && conflictMarks ? conflictMarks->conflictOf(model->at(currentRow()).files) : nullptr;
    resolveConflictAction->setEnabled(!editing && conflict && conflict->originalThere);
    lookBack->updateActions(hasRows);
}

void MainWindow::updateForRowCount()
{
    const bool hasRows = model->rowCount() > 0;
    updateActions(hasRows, editing);
    // Drawn over an empty pane, never stored anywhere.
    textPane->setPlaceholderText(model->totalCount() == 0 ? tr("Press F1 to write down your first dream")
                                                          : QString());
    // Words being edited stay on screen, even when their row is filtered out.
    if (!hasRows && !editing)
        textPane->clear();
    search->showCount();
    filters->showCount();
}

void MainWindow::reloadList()
{
    std::vector<QByteArray> dataNames;
    std::vector<store::ListedRecord> rows = journal.list(&dataNames);
    // Only a sync tool's temporary files are left out.
    syncconflicts::completeList(rows, {});
    model->setRows(std::move(rows));
    conflictMarks->refreshFrom(dataNames);
    sortList();
}

void MainWindow::showCurrentText()
{
    if (!hasCurrent())
        return;
    const RecordFiles files = model->at(currentRow()).files;
    const QString text = follower->shownText(files);
    showText(text);
    // An unreadable text would look like an empty one.
    if (text.isEmpty()) {
        if (const QString why = journal.whyTextUnreadable(files); !why.isEmpty())
            characterCountLabel->setText(why);
    }
}

void MainWindow::showText(const QString &text)
{
    // Every key released in the list shows the text again: the text already
    // on screen keeps its selection (the one the copy command just made) and
    // its scroll position.
    if (text != editorText())
        textPane->setPlainText(text);
    characterCountLabel->setText(statustexts::characterCountText(text));
}

MainWindow::~MainWindow() { removeEventFilter(drafts); }

QString MainWindow::editorText() const
{
    // toPlainText() would turn no-break spaces into spaces: the raw text keeps them.
    QString text = textPane->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

Order MainWindow::order() const
{
    return Order(orderGroup->actions().indexOf(orderGroup->checkedAction()));
}

void MainWindow::setOrder(Order order)
{
    orderGroup->actions().at(int(order))->setChecked(true);
    sortList();
}

void MainWindow::sortList()
{
    model->sortRows(order(), settings, datetext::thisYear());
    recordList->showOrder(order());
}

void MainWindow::setEditing(bool on)
{
    editing = on;
    recordList->setEnabled(!on);
    search->setEditing(on);
    filters->setEditing(on);
    panemode::show(textPane, recordList, on);
    spelling->setEditing(on);
    updateActions(model->rowCount() > 0, on);
    if (on)
        textPane->setFocus();
    else
        recordList->setFocus();
}

void MainWindow::beginEditing()
{
    if (!hasCurrent())
        return;
    const RecordFiles record = model->at(currentRow()).files;
    showText(editor->beginEdit(record));
    // The edit starts from the saved text, with nothing of an earlier edit to
    // undo.
    textPane->document()->clearUndoRedoStacks();
    drafts->begin(record);
    setEditing(true);
}

void MainWindow::recoverDraft(const std::vector<QByteArray> *dataNames)
{
    const std::optional<WindowDrafts::Recovery> taken = drafts->offer(*model, dataNames);
    if (!taken)
        return;
    int row = model->rowOf(taken->draft.record);
    if (taken->state == journal::DraftState::ForDeletedRecord) {
        row = model->appendRow(journal.add(stamp::now(), settings, tr("Recovered record")));
        follower->ownChange(model->at(row).files);
    }
    recordList->focusRow(row);
    sortList(); // the focused row stays focused
    updateForRowCount();
    recordList->scrollTo(recordList->currentIndex());
    const RecordFiles record = model->at(currentRow()).files;
    editor->beginEdit(record);
    showText(taken->draft.text);
    textPane->document()->clearUndoRedoStacks();
    drafts->beginFromDraft(record, taken->draft);
    setEditing(true);
    // The recovered words are not saved yet.
    textPane->document()->setModified(true);
}

bool MainWindow::finishEditing(bool canAsk)
{
    // The user may keep the edit going rather than replace what another
    // program saved.
    bool saved = false;
    try {
        saved = drafts->save([this, canAsk] { return editor->saveEdit(editorText(), canAsk); });
    } catch (const AppError &e) {
        // The list stands still while editing: its current row is the record.
        throw fileerror::naming(e, hasCurrent() ? model->at(currentRow()).title : QString());
    }
    if (!saved)
        return false;
    setEditing(false);
    textPane->document()->setModified(false);
    return true;
}

void MainWindow::startEditingFromList()
{
    if (!editing && editAction->isEnabled())
        beginEditing();
}

void MainWindow::editOrSave()
{
    if (!editAction->isEnabled())
        return;
    if (editing)
        finishEditing();
    else
        beginEditing();
}

void MainWindow::addRecord()
{
    if (!addRecordAction->isEnabled())
        return;
    search->clear(); // the new record is to be seen
    const std::optional<RecordFiles> before =
        hasCurrent() ? std::optional(model->at(currentRow()).files) : std::nullopt;
    const QPersistentModelIndex added(model->index(model->appendRow(journal.add(stamp::now(), settings)), 0));
    follower->ownChange(model->at(added.row()).files);
    sortList();
    recordList->focusRow(added.row());
    textPane->clear();
    updateForRowCount();
    switch (editor->editProperties(added.row())) {
    case RecordEditor::Closing::Stored:
        beginEditing();
        break;
    case RecordEditor::Closing::Cancelled:
        takeBackAdded(model->at(added.row()).files, before);
        break;
    case RecordEditor::Closing::RecordGone:
        break;
    }
}

void MainWindow::takeBackAdded(const RecordFiles &added, const std::optional<RecordFiles> &before)
{
    // The record was the program's own for a moment: it goes for good, not
    // to the trash, and the list is as it was.
    const journal::DeleteResult result = journal.remove(added);
    follower->ownChange(added);
    if (result.failure == journal::DeleteFailure::Settings)
        throw AppError(result.message);
    model->removeRecordRow(model->rowOf(added));
    const int row = before ? model->rowOf(*before) : -1;
    if (row >= 0 || model->rowCount() > 0) {
        recordList->focusRow(std::max(row, 0));
        recordList->scrollTo(recordList->currentIndex());
    }
    updateForRowCount();
    showCurrentText();
    if (result.failure == journal::DeleteFailure::Text)
        throw AppError(result.message);
}

void MainWindow::editProperties()
{
    if (propertiesAction->isEnabled() && hasCurrent())
        editor->editProperties(currentRow());
}

void MainWindow::copyText()
{
    textPane->selectAll();
    QApplication::clipboard()->setText(editorText());
}

void MainWindow::resolveConflict()
{
    if (!resolveConflictAction->isEnabled() || !hasCurrent())
        return;
    const syncconflicts::Conflict *found = conflictMarks->conflictOf(model->at(currentRow()).files);
    if (!found)
        return;
    const syncconflicts::Conflict conflict = *found;
    ConflictDialog dialog(this);
    dialog.setVersions(conflictresolution::original(conflict), conflictresolution::copy(conflict),
                       syncconflicts::describe(conflict.name));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept both: the copy becomes a record under a stamp of its own.
    RecordFiles fresh;
    const double moment = stamp::now();
    for (int i = 0; i < 100000; ++i) {
        fresh = journal.recordFiles(stamp::text(moment + i * stamp::kMillisecond, settings.decimalSeparator));
        if (!fs::nameTaken(fresh.settingsPath()) && !fs::nameTaken(fresh.textPath()))
            break;
    }
    conflictresolution::resolve(conflict, dialog.choice(), fresh);
    reloadList();
    updateForRowCount();
    showCurrentText();
}

QString MainWindow::deleteQuestion(const RecordModel::Row &row, bool toTrash) const
{
    return toTrash ? tr("Delete the record “%1” of %2?").arg(row.title, row.date)
                   : tr("Delete the record “%1” of %2 for good? This journal's folder has no trash: "
                        "the record cannot be brought back.")
                         .arg(row.title, row.date);
}

void MainWindow::deleteRecord()
{
    if (!deleteAction->isEnabled() || !hasCurrent())
        return;
    const int row = currentRow();
    const RecordModel::Row deleted = model->at(row);
    const bool toTrash = journal::canTrash(journal, deleted.files);
    if (!messages::askYesNo(this, tr("Deleting a record"), deleteQuestion(deleted, toTrash), messages::Default::No))
        return;
    journal::DeleteResult result;
    std::optional<journal::TrashedRecord> trashed;
    if (toTrash) {
        journal::TrashResult moved = journal::moveToTrash(deleted.files);
        result = {moved.failure, moved.message};
        if (moved.failure != journal::DeleteFailure::Settings || !moved.trashRefused) {
            trashed = moved.trashed;
        } else {
            // The trash refused what it was expected to take: nothing is gone
            // yet, and the user decides again, knowing it would be for good.
            follower->ownChange(deleted.files);
            if (!messages::askYesNo(this, tr("Deleting a record"),
                                    tr("%1. Delete the record “%2” for good?").arg(moved.message, deleted.title),
                                    messages::Default::No))
                return;
            result = journal.remove(deleted.files);
        }
    } else {
        result = journal.remove(deleted.files);
    }
    follower->ownChange(deleted.files);
    // The settings file makes the record: while it stands, so does the row.
    if (result.failure == journal::DeleteFailure::Settings)
        throw AppError(result.message);
    drafts->recordDeleted(deleted.files);
    model->removeRecordRow(row);
    if (trashed) {
        lastDeleted = Deleted{*trashed, deleted};
    }
    if (hasCurrent())
        recordList->focusRow(currentRow());
    updateForRowCount();
    showCurrentText();
    // The record is gone from the list, but the user must know that its
    // private text is still on disk.
    if (result.failure == journal::DeleteFailure::Text)
        throw AppError(result.message);
}

void MainWindow::undoDelete()
{
    if (!undoDeleteAction->isEnabled() || !lastDeleted)
        return;
    const Deleted taken = *lastDeleted;
    // Whatever happens now, the trash's files are the user's to handle.
    lastDeleted.reset();
    updateForRowCount();
    const RecordFiles files = journal::restore(journal, taken.trashed, settings.decimalSeparator);
    follower->ownChange(files);
    search->clear(); // the record is to be seen
    RecordModel::Row row = taken.row;
    row.files = files;
    model->appendRow(row);
    sortList();
    recordList->focusRow(model->rowOf(files));
    recordList->scrollTo(recordList->currentIndex());
    updateForRowCount();
    showCurrentText();
}

void MainWindow::hideWindow()
{
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
}

void MainWindow::showAbout()
{
    AboutDialog about(journal.basePath(), this);
    about.exec();
}

bool MainWindow::hasCurrent() const
{
    return recordList->currentIndex().isValid();
}

int MainWindow::currentRow() const
{
    return recordList->currentIndex().row();
}

