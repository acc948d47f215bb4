#pragma once

#include "wordscanner.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

#include <optional>

class QPlainTextEdit;

namespace spelling {
class SpellChecker;
}

// The red wavy line under misspelt words of the text pane, while it is
// active. A long text is checked where the user looks and types first and
// the rest in short slices between events, so that neither opening it nor
// typing in it keeps the window waiting.
class SpellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit SpellingHighlighter(QPlainTextEdit *pane);

    // nullptr marks nothing.
    void setChecker(spelling::SpellChecker *checker);
    // Inactive, the pane shows no marks and costs nothing.
    void setActive(bool on);
    bool isActive() const { return document() != nullptr; }
    // Every word again, after the checker's words changed.
    void recheck();
    // True while blocks wait for their first check.
    bool isChecking() const { return slices.isActive(); }
    // The marked word at a position of the document, in its coordinates.
    std::optional<spelling::WordSpan> markedWordAt(int position) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    bool isNear(int blockNumber, int caret) const;
    void findVisibleBlocks();
    bool isCheckedNow(const QTextBlock &block) const;
    void checkSlice();

    QPlainTextEdit *pane;
    spelling::SpellChecker *checker = nullptr;
    QTextCharFormat mark;
    // Blocks checked under an older generation wait for a new check.
    int generation = 0;
    bool forcing = false;
    int firstVisible = 0;
    int lastVisible = 0;
    int nextBlock = 0;
    bool sweepClean = false;
    QTimer slices;
};
