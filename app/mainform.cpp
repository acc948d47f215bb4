#include "mainform.h"

#include "aboutform.h"
#include "apperror.h"
#include "journalstore.h"
#include "messages.h"
#include "profile.h"
#include "programicon.h"
#include "propform.h"
#include "stamp.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeView>

namespace {

const QString kCountPrefix = QStringLiteral("Всего записей: ");
const QString kCharsPrefix = QStringLiteral(" Символов в тексте: ");

// Each line break counts two characters, CR and LF, as in the file.
qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        count += c == u'\n' ? 2 : 1;
    }
    return count;
}

void setBase(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colour);
    widget->setPalette(p);
}

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor windowColour()
{
    return QApplication::palette().color(QPalette::Base);
}

bool askToSave(QWidget *parent)
{
    return messages::askYesNo(parent, QStringLiteral("Сохранение"), QStringLiteral("Сохранить перед выходом?"));
}

int thisYear()
{
    return QDate::currentDate().year();
}

} // namespace

template<typename Handler>
void TMainForm::guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const AppError &e) {
        messages::showError(this, e.message());
    } catch (const std::exception &e) {
        messages::showError(this, QString::fromLocal8Bit(e.what()));
    }
}

TMainForm::TMainForm(const QString &basePath, QWidget *parent)
    : QMainWindow(parent), BasePath(basePath), settings(DateSettings::fromSystem())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Morvanta"));

    model = new RecordModel(this);
    model->setDateSettings(settings, thisYear());
    List = new QTreeView;
    List->setObjectName(QStringLiteral("List"));
    List->setModel(model);
    List->setRootIsDecorated(false);
    List->setItemsExpandable(false);
    List->setUniformRowHeights(true);
    List->setAllColumnsShowFocus(true);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The date column takes what the window has to spare, so a date with its
    // time is not cut.
    List->header()->setStretchLastSection(true);
    List->header()->setSectionsMovable(false);
    List->header()->setSectionsClickable(true);
    List->header()->setSortIndicatorShown(true);
    List->header()->setSortIndicator(2, Qt::DescendingOrder);
    List->setColumnWidth(0, 200);
    List->setColumnWidth(1, 180);
    List->setColumnWidth(2, 120);
    {
        // The selection stays as visible when the list loses the focus.
        QPalette p = List->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
        List->setPalette(p);
    }
    List->installEventFilter(this);
    List->viewport()->installEventFilter(this);
    connect(List->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { ListColumnClick(column); }); });

    Editor = new QPlainTextEdit;
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setReadOnly(true);
    Editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setTabChangesFocus(true);
    setEditorColours(false);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(List);
    Splitter1->addWidget(Editor);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);
    setTabOrder(List, Editor);

    createActions();
    createMenus();
    createStatusBar();

    resize(558, 447);
    Splitter1->setSizes({177, 447});
    setWindowIcon(programIcon());

    // FormCreate: the data folder is made once, in the journal's folder.
    journal::makeDataFolder(BasePath);
    journal::removeLeftoverTemporaryFiles(BasePath);

#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TMainForm::commitData);
#endif
}

void TMainForm::createActions()
{
    const auto action = [this](const QString &text, const QKeySequence &key, const QString &hint,
                               void (TMainForm::*handler)()) {
        auto *a = new QAction(text, this);
        a->setShortcut(key);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    NewItem = action(QStringLiteral("Добавить"), Qt::Key_F1, QStringLiteral("Добавить новую запись"),
                     &TMainForm::NewItemClick);
    EditItem = action(QStringLiteral("Править/Сохранить"), Qt::Key_F2,
                      QStringLiteral("Переключить режим промотр/редактирование"), &TMainForm::EditItemClick);
    PropItem = action(QStringLiteral("Свойства"), Qt::Key_F4,
                      QStringLiteral("Вызвать окно изменения свойств записи"), &TMainForm::PropItemClick);
    N3 = action(QStringLiteral("Копировать"), Qt::Key_F5, QStringLiteral("Скопировать текст записи в буфер обмена"),
                &TMainForm::N3Click);
    DelItem = action(QStringLiteral("Удалить"), Qt::Key_F8, QStringLiteral("Удалить активную запись"),
                     &TMainForm::DelItemClick);
    N6 = action(QStringLiteral("Шухер!"), Qt::Key_Escape, QStringLiteral("Свернуться от посторонних глаз"),
                &TMainForm::N6Click);
    ExitItem = action(QStringLiteral("Выйти"), Qt::Key_F10, QStringLiteral("Выйти из программы"),
                      &TMainForm::ExitItemClick);
    N5 = action(QStringLiteral("О программе"), QKeySequence(),
                QStringLiteral("Показать информацию о версиии программы и разработчике"), &TMainForm::N5Click);

    orderGroup = new QActionGroup(this);
    orderGroup->setExclusive(true);
    const auto orderAction = [this](const QString &text, const QKeySequence &key, const QString &hint) {
        auto *a = new QAction(text, orderGroup);
        a->setShortcut(key);
        a->setStatusTip(hint);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { guarded([&] { ByDateItemClick(a); }); });
        addAction(a);
        return a;
    };
    ByTitleItem = orderAction(QStringLiteral("По названию"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                              QStringLiteral("Упорядочить список записей по названию"));
    ByPercItem = orderAction(QStringLiteral("По осознанности"), QKeySequence(Qt::CTRL | Qt::Key_F2),
                             QStringLiteral("Упорядочить список записей по осознанности"));
    ByDateItem = orderAction(QStringLiteral("По дате"), QKeySequence(Qt::CTRL | Qt::Key_F3),
                             QStringLiteral("Упорядочить список записей по дате"));
    ByDateItem->setChecked(true);

    NewItem->setObjectName(QStringLiteral("NewItem"));
    EditItem->setObjectName(QStringLiteral("EditItem"));
    PropItem->setObjectName(QStringLiteral("PropItem"));
    N3->setObjectName(QStringLiteral("N3"));
    DelItem->setObjectName(QStringLiteral("DelItem"));
    N6->setObjectName(QStringLiteral("N6"));
    ExitItem->setObjectName(QStringLiteral("ExitItem"));
    N5->setObjectName(QStringLiteral("N5"));
    ByTitleItem->setObjectName(QStringLiteral("ByTitleItem"));
    ByPercItem->setObjectName(QStringLiteral("ByPercItem"));
    ByDateItem->setObjectName(QStringLiteral("ByDateItem"));
}

void TMainForm::createMenus()
{
    FileItem = menuBar()->addMenu(QStringLiteral("Запись"));
    FileItem->addAction(NewItem);
    FileItem->addAction(EditItem);
    FileItem->addAction(PropItem);
    FileItem->addAction(N3);
    FileItem->addAction(DelItem);
    N1 = FileItem->addSeparator();
    FileItem->addAction(N6);
    N7 = FileItem->addSeparator();
    FileItem->addAction(ExitItem);

    N2 = menuBar()->addMenu(QStringLiteral("Упорядочить"));
    N2->addAction(ByTitleItem);
    N2->addAction(ByPercItem);
    N2->addAction(ByDateItem);

    N4 = menuBar()->addMenu(QStringLiteral("Справка"));
    N4->addAction(N5);
}

void TMainForm::createStatusBar()
{
    Bar = statusBar();
    Bar->setObjectName(QStringLiteral("Bar"));
    CountPanel = new QLabel;
    CountPanel->setObjectName(QStringLiteral("CountPanel"));
    CountPanel->setFixedWidth(120);
    CountPanel->setAlignment(Qt::AlignCenter);
    TextPanel = new QLabel;
    TextPanel->setObjectName(QStringLiteral("TextPanel"));
    TextPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Bar->addWidget(CountPanel);
    Bar->addWidget(TextPanel, 1);
}

bool TMainForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        ShowAppHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    case QEvent::LocaleChange:
        settings = DateSettings::fromSystem();
        model->setDateSettings(settings, thisYear());
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Filters see the clicks on a disabled list too; during an edit one
    // would reload the pane over the unsaved text.
    if (!List->isEnabled())
        return QMainWindow::eventFilter(watched, event);
    if (watched == List && event->type() == QEvent::KeyRelease)
        ListKeyUp();
    else if (watched == List->viewport() && event->type() == QEvent::MouseButtonRelease
             && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        ListClick();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown) {
        shown = true;
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
        guarded([this] { FormShow(); });
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    FormCloseQuery(event);
}

void TMainForm::FormShow()
{
    LoadList();
    if (model->rowCount() > 0) {
        focusRow(0);
        List->setFocus();
        loadTextQuietly();
    }
    UpdateStatus();
}

void TMainForm::FormCloseQuery(QCloseEvent *event)
{
    if (EditMode && askToSave(this)) {
        try {
            EditItemClick();
        } catch (const AppError &e) {
            messages::showError(this, e.message());
            event->ignore();
            return;
        }
    }
    event->accept();
}

#ifndef QT_NO_SESSIONMANAGER
void TMainForm::commitData(QSessionManager &manager)
{
    if (!EditMode)
        return;
    // The desktop session is ending: ask as a closing window does. When the
    // session allows no question, the text is saved rather than lost.
    const bool ask = manager.allowsInteraction();
    const bool save = !ask || askToSave(this);
    if (ask)
        manager.release();
    if (!save)
        return;
    try {
        EditItemClick();
    } catch (const AppError &e) {
        if (ask)
            messages::showError(this, e.message());
        manager.cancel();
    }
}
#else
void TMainForm::commitData(QSessionManager &) {}
#endif

void TMainForm::ShowAppHint(const QString &hint)
{
    // A highlighted menu item's hint covers the whole bar; when the menu
    // closes the hint is empty and the two panels come back.
    if (hint.isEmpty())
        Bar->clearMessage();
    else
        Bar->showMessage(hint);
}

void TMainForm::UpdateStatus()
{
    const bool any = model->rowCount() > 0;
    DelItem->setEnabled(any);
    PropItem->setEnabled(any);
    EditItem->setEnabled(any);
    if (!any) {
        Editor->clear();
        setEditorColours(false);
        Editor->setReadOnly(true);
    }
    CountPanel->setText(kCountPrefix + QString::number(model->rowCount()));
}

void TMainForm::LoadList()
{
    EditMode = false;
    model->setRows(journal::listRecords(BasePath));
    SortList();
}

void TMainForm::LoadText()
{
    if (!hasCurrent())
        return;
    const journal::TextRead text = journal::readText(model->at(currentRow()).record.TextPath());
    // A missing or unreadable text shows as an empty one: the pane never
    // shows one record's text under another record.
    showText(text.status == journal::TextStatus::Ok ? text.text : QString());
}

void TMainForm::loadTextQuietly()
{
    try {
        LoadText();
    } catch (...) {
        // Showing a text never interrupts the user.
    }
}

void TMainForm::showText(const QString &text)
{
    // Every key released in the list shows the text again: the text already
    // on screen keeps its selection (the one the copy command just made) and
    // its scroll position.
    if (text != editorText())
        Editor->setPlainText(text);
    TextPanel->setText(kCharsPrefix + QString::number(characterCount(text)));
}

QString TMainForm::editorText() const
{
    // toPlainText() would turn no-break spaces into spaces; the raw text
    // keeps every character the user wrote.
    QString text = Editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void TMainForm::SortList()
{
    model->sortRows(currentOrder(), settings, thisYear());
    auto *header = List->header();
    switch (currentOrder()) {
    case Order::ByTitle:
        header->setSortIndicator(0, Qt::AscendingOrder);
        break;
    case Order::ByPerception:
        header->setSortIndicator(1, Qt::DescendingOrder);
        break;
    case Order::ByDate:
        header->setSortIndicator(2, Qt::DescendingOrder);
        break;
    }
}

void TMainForm::setEditorColours(bool editing)
{
    setBase(Editor, editing ? windowColour() : buttonFace());
    setBase(List, editing ? buttonFace() : windowColour());
}

void TMainForm::BeginEdit()
{
    if (!hasCurrent())
        return;
    const TDreamRecord record = model->at(currentRow()).record;
    const journal::TextRead text = journal::readText(record.TextPath());
    // Editing a text that could not be read would let the next save replace
    // it with whatever the pane happens to show.
    if (text.status == journal::TextStatus::Unreadable)
        throw AppError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(record.TextPath())));

    DelItem->setEnabled(false);
    NewItem->setEnabled(false);
    PropItem->setEnabled(false);
    showText(text.text);
    // The edit starts from the saved text, with nothing of an earlier edit to
    // undo.
    Editor->document()->clearUndoRedoStacks();
    editedRecord = record;
    EditMode = true;
    List->setEnabled(false);
    setEditorColours(true);
    Editor->setReadOnly(false);
    Editor->setFocus();
}

void TMainForm::SaveText()
{
    journal::writeText(editedRecord.TextPath(), editorText());
}

void TMainForm::EditItemClick()
{
    if (!EditItem->isEnabled())
        return;
    if (!EditMode) {
        BeginEdit();
        return;
    }
    SaveText();
    List->setEnabled(true);
    List->setFocus();
    EditMode = false;
    setEditorColours(false);
    Editor->setReadOnly(true);
    DelItem->setEnabled(true);
    NewItem->setEnabled(true);
    PropItem->setEnabled(true);
}

void TMainForm::PropItemClick()
{
    if (!PropItem->isEnabled() || !hasCurrent())
        return;
    TPropForm form(BasePath, this);
    const QPersistentModelIndex row(List->currentIndex());
    const RecordModel::Row shown = model->at(row.row());
    form.TitleEdit->setText(shown.title);
    form.DateEdit->setText(shown.date);
    // A record whose dialog never closed has no awareness and gets the first
    // option; any stored value, "?" included, stays unless the user changes it.
    if (shown.perception != profile::kMissing
        || profile::hasField(shown.record.IniPath(), QStringLiteral("Perception")))
        form.selectAwareness(shown.perception);
    form.setDateCheck([this](const QString &text) {
        double moment = 0;
        return tryParseDateTime(text, settings, thisYear(), moment);
    }, unreadableDateHint(settings));
    form.exec();

    // Whatever way the dialog closed, what the user changed is stored. A
    // value left as it was is not written at all: it keeps its bytes (its
    // encoding, its quotes, the part of a long value the dialog could not
    // show), and a dialog closed without a change leaves the file untouched.
    const QString ini = shown.record.IniPath();
    QString title = shown.title;
    QString date = shown.date;
    QString perception = shown.perception;
    if (form.TitleEdit->text() != shown.title) {
        title = profile::storedForm(form.TitleEdit->text());
        profile::writeField(ini, QStringLiteral("Title"), title);
    }
    if (form.DateEdit->text() != shown.date) {
        date = profile::storedForm(form.DateEdit->text());
        profile::writeField(ini, QStringLiteral("Date"), date);
    }
    if (const std::optional<QString> chosen = form.chosenAwareness(); chosen && *chosen != shown.perception) {
        perception = profile::storedForm(*chosen);
        profile::writeField(ini, QStringLiteral("Perception"), perception);
    }
    model->setTexts(row.row(), title, perception, date);
}

void TMainForm::N3Click()
{
    Editor->selectAll();
    QApplication::clipboard()->setText(editorText());
}

void TMainForm::NewItemClick()
{
    if (!NewItem->isEnabled())
        return;
    const double moment = moment::now();
    const QString date = dateTimeText(moment, settings);
    const QString caption = QStringLiteral("Новая запись от ") + date;
    // The settings file is made with the title and date at once, under a
    // name no other record has; a failure leaves nothing behind.
    const TDreamRecord record = journal::createRecord(BasePath, moment, settings.decimalSeparator, caption, date);

    const QPersistentModelIndex added(
        model->index(model->appendRow({record, caption, profile::kMissing, date}), 0));
    SortList();
    focusRow(added.row());
    SortList();

    Editor->clear();
    try {
        journal::writeText(record.TextPath(), QString());
    } catch (const AppError &) {
        // A missing text file reads as an empty text; the first save makes it.
    }
    UpdateStatus();
    PropItemClick();
    BeginEdit();
}

void TMainForm::DelItemClick()
{
    if (!DelItem->isEnabled() || !hasCurrent())
        return;
    if (!messages::askYesNo(this, QStringLiteral("Удаление записи"), QStringLiteral("Действительно удалить запись?")))
        return;
    const int row = currentRow();
    const journal::DeleteResult result = journal::deleteRecord(model->at(row).record);
    const auto failure = [&result] {
        return AppError(QStringLiteral("Cannot delete file %1").arg(QDir::toNativeSeparators(result.path)));
    };
    // The settings file makes the record: while it stands, so does the row.
    if (result.failure == journal::DeleteFailure::Settings)
        throw failure();
    model->removeRecordRow(row);
    if (hasCurrent())
        focusRow(currentRow());
    UpdateStatus();
    loadTextQuietly();
    // The record is gone from the list, but the user must know that its
    // private text is still on disk.
    if (result.failure == journal::DeleteFailure::Text)
        throw failure();
}

void TMainForm::N6Click()
{
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
}

void TMainForm::ExitItemClick()
{
    close();
}

void TMainForm::ByDateItemClick(QAction *sender)
{
    sender->setChecked(true);
    SortList();
}

void TMainForm::N5Click()
{
    TAboutForm about(BasePath, this);
    about.exec();
}

void TMainForm::ListClick()
{
    loadTextQuietly();
}

void TMainForm::ListKeyUp()
{
    loadTextQuietly();
}

void TMainForm::ListColumnClick(int column)
{
    QAction *const items[] = {ByTitleItem, ByPercItem, ByDateItem};
    if (column >= 0 && column < 3)
        items[column]->trigger();
}

Order TMainForm::currentOrder() const
{
    if (ByTitleItem->isChecked())
        return Order::ByTitle;
    if (ByPercItem->isChecked())
        return Order::ByPerception;
    return Order::ByDate;
}

bool TMainForm::hasCurrent() const
{
    return List->currentIndex().isValid();
}

int TMainForm::currentRow() const
{
    return List->currentIndex().row();
}

void TMainForm::focusRow(int row)
{
    List->selectionModel()->setCurrentIndex(model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
