#include "recordsearch.h"

#include "command.h"
#include "recordlistview.h"
#include "recordmodel.h"
#include "statustexts.h"
#include "storedtextsource.h"
#include "textsearch.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Marks beyond these would slow the pane and tell the reader nothing more.
constexpr qsizetype kMostMarks = 1000;

} // namespace

RecordSearch::RecordSearch(QWidget *window, RecordModel *model, RecordListView *list, QPlainTextEdit *pane,
                           PaneText paneText)
    : QObject(window), model(model), list(list), pane(pane), paneText(std::move(paneText))
{
    setObjectName(QStringLiteral("recordSearch"));
    line = new QLineEdit;
    line->setObjectName(QStringLiteral("searchLine"));
    line->setPlaceholderText(tr("Search: words of the title or the text"));
    line->setClearButtonEnabled(true);
    line->setAccessibleName(tr("Search"));
    // At start the window looks as it always did.
    line->hide();
    line->installEventFilter(this);
    connect(line, &QLineEdit::textChanged, this, &RecordSearch::queryTyped);

    panel = new QWidget;
    panel->setObjectName(QStringLiteral("listWithSearchLine"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(line);
    layout->addWidget(list);
    QWidget::setTabOrder(line, list);

    findAction = command::add(window, "findAction", tr("Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
                            tr("Find records by words of their title and text"), [this] { showLine(); });

    // A changed list needs a new index; numbers of records a running search
    // would report may no longer be theirs.
    connect(model, &QAbstractItemModel::modelReset, this, &RecordSearch::recordsRenumbered);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordSearch::indexIsStale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordSearch::recordsRenumbered);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    indexIsStale();
            });
    // A text newly shown gets its words marked and is scrolled to the first.
    connect(pane, &QPlainTextEdit::textChanged, this, [this] { markWords(true); });

    useTextSource(std::make_shared<StoredTextSource>());
}

RecordSearch::~RecordSearch() = default;

void RecordSearch::addUnderLine(QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->insertWidget(layout->indexOf(list), widget);
}

void RecordSearch::addTo(QMenu *menu) const
{
    menu->addAction(findAction);
}

void RecordSearch::usePanels(QLabel *count, QLabel *textCount)
{
    countPanel = count;
    textPanel = textCount;
}

void RecordSearch::useTextSource(std::shared_ptr<const TextSource> source)
{
    texts = std::make_unique<TextSearch>(std::move(source));
    connect(texts.get(), &TextSearch::matched, this, &RecordSearch::textsMatched);
    connect(texts.get(), &TextSearch::progressed, this, [this](int percent) {
        if (textPanel)
            textPanel->setText(tr("Searching… %1 %").arg(percent));
    });
    connect(texts.get(), &TextSearch::finished, this, &RecordSearch::textsEnded);
}

void RecordSearch::showCount()
{
    if (!countPanel)
        return;
    if (model->isFiltered() || model->isNarrowed())
        countPanel->setText(tr("Found: %1 of %2").arg(model->rowCount()).arg(model->totalCount()));
    else
        countPanel->setText(tr("Records: %1").arg(model->rowCount()));
}

void RecordSearch::showLine()
{
    if (editing)
        return;
    line->show();
    line->setFocus(Qt::ShortcutFocusReason);
    line->selectAll();
    prepareIndex();
}

void RecordSearch::prepareIndex()
{
    // At 100,000 records the index takes tens of milliseconds: made while
    // the line opens, or when the list has changed under an open line, it
    // leaves each keystroke only the matching.
    indexQueued = false;
    if (!indexStale)
        return;
    index = FieldIndex(model->records());
    indexStale = false;
}

void RecordSearch::clear()
{
    line->clear();
    line->hide();
}

void RecordSearch::setEditing(bool on)
{
    editing = on;
    line->setEnabled(!on);
    findAction->setEnabled(!on);
    markWords(false);
}

void RecordSearch::queryTyped(const QString &text)
{
    SearchQuery typed(text);
    // Spaces typed between words change nothing.
    if (typed == query)
        return;
    query = std::move(typed);
    refilter();
}

void RecordSearch::refilter()
{
    texts->cancel();
    if (query.isEmpty()) {
        model->showAll();
        textsEnded();
    } else {
        prepareIndex();
        FieldMatch match = index.match(query, model->listOrder());
        model->showOnly(match.found);
        if (match.candidates.size() > 0) {
            if (textPanel)
                textPanel->setText(tr("Searching… %1 %").arg(0));
            texts->start(query, std::move(match.candidates));
        } else {
            textsEnded();
        }
    }
    afterFilter();
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
    markWords(true);
}

void RecordSearch::textsMatched(const QList<int> &records)
{
    model->showAlso(records);
    afterFilter();
}

void RecordSearch::textsEnded()
{
    if (textPanel)
        textPanel->setText(statustexts::characterCountText(paneText()));
}

void RecordSearch::afterFilter()
{
    // The pane shows the focused record's text: when the focused record is
    // no longer listed, the first listed one takes its place.
    if (!list->currentIndex().isValid() && model->rowCount() > 0 && !editing) {
        list->focusRow(0);
        emit shownRecordChanged();
    }
    emit rowsShown();
}

void RecordSearch::goToFirstRow()
{
    if (model->rowCount() == 0)
        return;
    list->focusRow(0);
    list->scrollTo(list->currentIndex());
    list->setFocus(Qt::OtherFocusReason);
    emit shownRecordChanged();
}

void RecordSearch::indexIsStale()
{
    indexStale = true;
    if (line->isVisible() && !indexQueued) {
        indexQueued = true;
        QTimer::singleShot(0, this, &RecordSearch::prepareIndex);
    }
}

void RecordSearch::recordsRenumbered()
{
    indexStale = true;
    // A record removed gives its number to another, so what a running search
    // reports would land on the wrong rows; and a list read anew shows every
    // record. Either way what was found is found again.
    if (!query.isEmpty() && (texts->isRunning() || !model->isFiltered())) {
        texts->cancel();
        QTimer::singleShot(0, this, [this] {
            if (!query.isEmpty())
                refilter();
        });
    } else {
        indexIsStale();
    }
}

bool RecordSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != line)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                goToFirstRow();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A menu or another window taking the keys for a while does not
        // put the line away.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (line->text().isEmpty() && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, line, [this] {
                if (line->text().isEmpty() && !line->hasFocus())
                    line->hide();
            });
    }
    return QObject::eventFilter(watched, event);
}

void RecordSearch::markWords(bool scroll)
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!editing && !query.isEmpty()) {
        const QString text = pane->document()->toRawText();
        QTextCharFormat format;
        format.setBackground(pane->palette().brush(QPalette::Active, QPalette::Highlight));
        format.setForeground(pane->palette().brush(QPalette::Active, QPalette::HighlightedText));
        for (const auto &[at, length] : query.placesIn(text, kMostMarks)) {
            QTextCursor cursor(pane->document());
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + length), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    if (marks.isEmpty() && pane->extraSelections().isEmpty())
        return;
    pane->setExtraSelections(marks);
    if (scroll && !marks.isEmpty()) {
        QTextCursor first(pane->document());
        first.setPosition(marks.first().cursor.selectionStart());
        pane->setTextCursor(first);
        pane->ensureCursorVisible();
    }
}
