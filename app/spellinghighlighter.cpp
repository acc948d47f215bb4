#include "spellinghighlighter.h"

#include "spellchecker.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace {

// The longest one slice of the background check keeps the window busy: a key
// pressed meanwhile waits for it.
constexpr qint64 kSliceMs = 4;
// Blocks this close to the caret are checked at once: that is where the
// user types.
constexpr int kNearCaret = 50;

// The generation a block was last checked in.
struct CheckedBlock : QTextBlockUserData
{
    explicit CheckedBlock(int generation) : generation(generation) {}
    int generation;
};

} // namespace

SpellingHighlighter::SpellingHighlighter(QPlainTextEdit *textPane)
    : QSyntaxHighlighter(static_cast<QObject *>(textPane)), pane(textPane)
{
    mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.setUnderlineColor(Qt::red);
    slices.setInterval(0);
    connect(&slices, &QTimer::timeout, this, &SpellingHighlighter::checkSlice);
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!isActive())
            return;
        findVisibleBlocks();
        slices.start();
    });
}

void SpellingHighlighter::setChecker(spelling::SpellChecker *spellChecker)
{
    checker = spellChecker;
    if (isActive())
        recheck();
}

void SpellingHighlighter::setActive(bool on)
{
    if (on == isActive())
        return;
    if (on) {
        ++generation;
        findVisibleBlocks();
        nextBlock = 0;
        sweepClean = true;
        setDocument(pane->document());
        // Qt would look at every block once the event loop turns, and until
        // then ignore the user's edits (and a slice would not end that
        // wait): the look is taken now. Blocks far from the view wait for
        // the slices.
        {
            const QSignalBlocker quiet(document());
            rehighlight();
        }
        slices.start();
    } else {
        slices.stop();
        const QSignalBlocker quiet(pane->document());
        setDocument(nullptr);
    }
}

void SpellingHighlighter::recheck()
{
    if (!isActive())
        return;
    ++generation;
    findVisibleBlocks();
    nextBlock = 0;
    sweepClean = true;
    {
        const QSignalBlocker quiet(document());
        rehighlight();
    }
    slices.start();
}

void SpellingHighlighter::findVisibleBlocks()
{
    const QWidget *view = pane->viewport();
    firstVisible = pane->cursorForPosition(QPoint(0, 0)).blockNumber();
    lastVisible = pane->cursorForPosition(QPoint(view->width(), view->height())).blockNumber();
}

bool SpellingHighlighter::isNear(int blockNumber, int caret) const
{
    return (blockNumber >= firstVisible && blockNumber <= lastVisible)
        || (blockNumber >= caret - kNearCaret && blockNumber <= caret + kNearCaret);
}

bool SpellingHighlighter::isCheckedNow(const QTextBlock &block) const
{
    const auto *data = static_cast<const CheckedBlock *>(block.userData());
    return data && data->generation == generation;
}

void SpellingHighlighter::highlightBlock(const QString &text)
{
    if (!checker)
        return;
    const QTextBlock block = currentBlock();
    const int caret = pane->textCursor().blockNumber();
    // A block checked in this generation is checked again at every change;
    // any other keeps what it shows until its turn comes, unless it is in
    // view or where the user types.
    if (!forcing && !isCheckedNow(block) && !isNear(block.blockNumber(), caret)) {
        // Its marks of an earlier generation, if any, stay until then.
        if (block.userData()) {
            for (const QTextLayout::FormatRange &range : block.layout()->formats())
                setFormat(range.start, range.length, range.format);
        }
        sweepClean = false;
        slices.start();
        return;
    }
    for (const spelling::WordSpan &word : checker->misspelt(text))
        setFormat(int(word.start), int(word.length), mark);
    if (auto *data = static_cast<CheckedBlock *>(currentBlockUserData()))
        data->generation = generation;
    else
        setCurrentBlockUserData(new CheckedBlock(generation));
}

void SpellingHighlighter::checkSlice()
{
    QTextDocument *doc = document();
    if (!doc || !checker) {
        slices.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QSignalBlocker quiet(doc);
    const auto checkNow = [this](const QTextBlock &block) {
        forcing = true;
        rehighlightBlock(block);
        forcing = false;
    };
    // What is on screen first.
    for (QTextBlock b = doc->findBlockByNumber(firstVisible); b.isValid() && b.blockNumber() <= lastVisible;
         b = b.next()) {
        if (!isCheckedNow(b))
            checkNow(b);
    }
    QTextBlock block = doc->findBlockByNumber(nextBlock);
    while (clock.elapsed() < kSliceMs) {
        if (!block.isValid()) {
            // Edits may have moved blocks behind the sweep: one sweep from
            // the start that finds nothing to check ends the work.
            if (sweepClean) {
                slices.stop();
                return;
            }
            block = doc->begin();
            sweepClean = true;
            continue;
        }
        if (!isCheckedNow(block)) {
            sweepClean = false;
            checkNow(block);
        }
        block = block.next();
    }
    nextBlock = block.isValid() ? block.blockNumber() : doc->blockCount();
}

std::optional<spelling::WordSpan> SpellingHighlighter::markedWordAt(int position) const
{
    const QTextDocument *doc = document();
    if (!doc)
        return std::nullopt;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // The caret just after a word is on it too, for the menu key.
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline && offset >= range.start
            && offset <= range.start + range.length)
            return spelling::WordSpan{block.position() + range.start, range.length};
    }
    return std::nullopt;
}
