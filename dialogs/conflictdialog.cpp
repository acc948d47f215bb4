/*
 * Shows two versions of a record side by side and records which one the user keeps. The
 * constructor builds an empty grid and the buttons; setVersions then fills the grid with a header
 * row, three field rows whose differing values are bold, and two read-only text views whose marked
 * lines come from conflictresolution::linesNotIn. Each keep button stores its Choice and accepts,
 * while Cancel rejects and leaves the stored choice at its default.
 */
#include "conflictdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const QString &text, bool differs)
{
    auto *label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // Only a difference turns a value bold, so equal values read as plain text; the column headers
    // pass true to stand out.
    if (differs) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The text with the lines the other version lacks on a coloured ground.
QTextEdit *textView(const QString &text, const std::vector<int> &marked, const QString &name)
{
    auto *view = new QTextEdit;
    view->setObjectName(name);
    view->setReadOnly(true);
    // Split the same way as in setVersions, so the indices in marked refer to these lines; e.g.
    // text a\nb with marked {1} puts only b on the coloured ground.
    const QStringList lines = text.split(u'\n');
    QString html = QStringLiteral("<pre style=\"white-space: pre-wrap\">");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Escaping each line keeps <, > and & in the record from being read as markup.
        const QString line = lines[i].toHtmlEscaped();
        // A linear search per line, so the cost grows with the number of lines times the number of
        // marked ones.
        if (std::find(marked.begin(), marked.end(), int(i)) != marked.end())
            html += QStringLiteral("<span style=\"background-color: #ffe08a\">") + line + QStringLiteral("</span>");
        else
            html += line;
        // A newline goes only between lines, so the text comes back as it was: a\n splits into a
        // and an empty line and is rebuilt as a and one newline.
        if (i + 1 < lines.size())
            html += u'\n';
    }
    view->setHtml(html + QStringLiteral("</pre>"));
    return view;
}

} // namespace

ConflictDialog::ConflictDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConflictDialog"));
    setWindowTitle(tr("Sync conflict"));
    auto *layout = new QVBoxLayout(this);
    grid = new QGridLayout;
    layout->addLayout(grid, 1);

    auto *buttons = new QDialogButtonBox;
    // ActionRole buttons emit neither the box's accepted nor its rejected, so each one is wired to
    // choose itself.
    const auto add = [&](const QString &text, const QString &name, conflictresolution::Choice choice) {
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
    };
    add(tr("Keep this one"), QStringLiteral("keepHere"), conflictresolution::Choice::KeepOriginal);
    add(tr("Keep the other"), QStringLiteral("keepOther"), conflictresolution::Choice::KeepCopy);
    add(tr("Keep both"), QStringLiteral("keepBoth"), conflictresolution::Choice::KeepBoth);
    // Cancel leaves chosen at its default KeepOriginal, so a caller must check the dialog's result
    // before trusting choice().
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    auto *note = new QLabel(tr("The version you do not keep will be moved to the trash."));
    note->setWordWrap(true);
    layout->addWidget(note);
    resize(760, 480);
}

void ConflictDialog::setVersions(const conflictresolution::Version &here, const conflictresolution::Version &other,
                                 const QString &otherSource)
{
    // The headers sit in row 0 over columns 1 and 2; column 0 holds the captions.
    grid->addWidget(valueLabel(tr("This version"), true), 0, 1);
    grid->addWidget(valueLabel(tr("The other version (%1)").arg(otherSource), true), 0, 2);
    const struct
    {
        QString caption, mine, theirs;
    } rows[] = {
        {tr("Title:"), here.title, other.title},
        {tr("Date:"), here.date, other.date},
        {tr("Awareness:"), here.awareness, other.awareness},
    };
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(r.caption), row, 0, Qt::AlignTop);
        // Both columns use the same comparison, so a differing field is bold on both sides.
        grid->addWidget(valueLabel(r.mine, r.mine != r.theirs), row, 1);
        grid->addWidget(valueLabel(r.theirs, r.mine != r.theirs), row, 2);
        ++row;
    }
    const QStringList mine = here.text.split(u'\n');
    const QStringList theirs = other.text.split(u'\n');
    grid->addWidget(new QLabel(tr("Text:")), row, 0, Qt::AlignTop);
    grid->addWidget(textView(here.text, conflictresolution::linesNotIn(mine, theirs), QStringLiteral("hereText")), row, 1);
    grid->addWidget(textView(other.text, conflictresolution::linesNotIn(theirs, mine), QStringLiteral("otherText")), row, 2);
    // The text row and both version columns take all spare room, split evenly between the two
    // versions.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void ConflictDialog::choose(conflictresolution::Choice choice)
{
    // chosen is set before accept, so it is in place when exec returns or accepted is emitted.
    chosen = choice;
    accept();
}
