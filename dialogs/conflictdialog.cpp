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
    const QStringList lines = text.split(u'\n');
    QString html = QStringLiteral("<pre style=\"white-space: pre-wrap\">");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].toHtmlEscaped();
        if (std::find(marked.begin(), marked.end(), int(i)) != marked.end())
            html += QStringLiteral("<span style=\"background-color: #ffe08a\">") + line + QStringLiteral("</span>");
        else
            html += line;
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
    setWindowTitle(QStringLiteral("Конфликт синхронизации"));
    auto *layout = new QVBoxLayout(this);
    grid = new QGridLayout;
    layout->addLayout(grid, 1);

    auto *buttons = new QDialogButtonBox;
    const auto add = [&](const QString &text, const QString &name, conflictresolution::Choice choice) {
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
    };
    add(QStringLiteral("Оставить эту"), QStringLiteral("keepHere"), conflictresolution::Choice::KeepOriginal);
    add(QStringLiteral("Оставить другую"), QStringLiteral("keepOther"), conflictresolution::Choice::KeepCopy);
    add(QStringLiteral("Оставить обе"), QStringLiteral("keepBoth"), conflictresolution::Choice::KeepBoth);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    auto *note = new QLabel(QStringLiteral("Версия, которую вы не оставите, будет перемещена в корзину."));
    note->setWordWrap(true);
    layout->addWidget(note);
    resize(760, 480);
}

void ConflictDialog::setVersions(const conflictresolution::Version &here, const conflictresolution::Version &other,
                                 const QString &otherSource)
{
    grid->addWidget(valueLabel(QStringLiteral("Эта версия"), true), 0, 1);
    grid->addWidget(valueLabel(QStringLiteral("Другая версия (%1)").arg(otherSource), true), 0, 2);
    const struct
    {
        QString caption, mine, theirs;
    } rows[] = {
        {QStringLiteral("Название:"), here.title, other.title},
        {QStringLiteral("Дата:"), here.date, other.date},
        {QStringLiteral("Осознание:"), here.awareness, other.awareness},
    };
    int row = 1;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(r.caption), row, 0, Qt::AlignTop);
        grid->addWidget(valueLabel(r.mine, r.mine != r.theirs), row, 1);
        grid->addWidget(valueLabel(r.theirs, r.mine != r.theirs), row, 2);
        ++row;
    }
    const QStringList mine = here.text.split(u'\n');
    const QStringList theirs = other.text.split(u'\n');
    grid->addWidget(new QLabel(QStringLiteral("Текст:")), row, 0, Qt::AlignTop);
    grid->addWidget(textView(here.text, conflictresolution::linesNotIn(mine, theirs), QStringLiteral("hereText")), row, 1);
    grid->addWidget(textView(other.text, conflictresolution::linesNotIn(theirs, mine), QStringLiteral("otherText")), row, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void ConflictDialog::choose(conflictresolution::Choice choice)
{
    chosen = choice;
    accept();
}
