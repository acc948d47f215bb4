#include "propform.h"

#include "awareness.h"
#include "filesystem.h"
#include "launcher.h"
#include "linklabel.h"

#include <QBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The dialog was drawn for a font 13 pixels high; larger fonts scale the list
// with them so that it keeps showing about a dozen options.
constexpr double kDesignFontHeight = 13.0;

// A list box in which the chosen option can be changed but never cleared:
// the record always stores one of the options.
class AwarenessListBox final : public QListWidget
{
public:
    using QListWidget::QListWidget;

    QSize sizeHint() const override
    {
        const double scale = std::max(1.0, fontMetrics().height() / kDesignFontHeight);
        const QSize design(qRound(233 * scale), qRound(161 * scale));
        // Widen for the options (the fallback ones included) rather than cut
        // them, but a very long option must not stretch the dialog across the
        // screen: that one scrolls.
        const int widest = sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        return QSize(std::clamp(widest, design.width(), 2 * design.width()), design.height());
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        const auto flags = QListWidget::selectionCommand(index, event);
        // Ctrl+click and Ctrl+Space would deselect in single selection, and
        // so would a click below the last option.
        if (!index.isValid() || flags.testFlag(QItemSelectionModel::Deselect)
            || flags.testFlag(QItemSelectionModel::Toggle))
            return QItemSelectionModel::NoUpdate;
        return flags;
    }
};

// What an option of the list is, beside a line of the awareness list.
enum class Option { Listed, Stored, Fallback };
constexpr int kRole = Qt::UserRole;

} // namespace

TPropForm::TPropForm(const QString &basePath, QWidget *parent) : QDialog(parent), basePath(basePath)
{
    // A dialog frame with the close box alone; on Windows this frame also has
    // no icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Свойства"));

    Image1 = new QLabel(this);
    Image1->setFixedSize(32, 32);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/morvanta-32.png"));
    icon.addFile(QStringLiteral(":/icons/morvanta-64.png"));
    icon.addFile(QStringLiteral(":/icons/morvanta-128.png"));
    Image1->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));

    Label2 = new QLabel(QStringLiteral("Дата:"), this);
    DateEdit = new QLineEdit(this);
    DateHint = new QLabel(this);
    DateHint->setWordWrap(true);
    DateHint->setVisible(false);
    Label1 = new QLabel(QStringLiteral("Название:"), this);
    TitleEdit = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("Осознание (клавиши 1,2,3,...):"), this);
    PercList = new AwarenessListBox(this);
    PercList->setSelectionMode(QAbstractItemView::SingleSelection);
    PercList->setUniformItemSizes(true);
    Label4 = new QLabel(QStringLiteral("Изменить список вариантов:"), this);
    Label5 = new LinkLabel(QStringLiteral("Perceptions.txt"), [this] { Label5Click(); }, this);
    Label5->setCursor(Qt::PointingHandCursor);
    // Only the underline is set here; the rest follows the dialog's font.
    QFont underlined;
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);

    // Named as the members, so that messages and tools can tell them apart.
    const std::pair<QWidget *, const char *> names[] = {
        {Image1, "Image1"},     {Label1, "Label1"},     {Label2, "Label2"},
        {Label3, "Label3"},     {Label4, "Label4"},     {Label5, "Label5"},
        {DateEdit, "DateEdit"}, {DateHint, "DateHint"}, {TitleEdit, "TitleEdit"},
        {PercList, "PercList"}, {Button1, "Button1"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1StringView(name));

    // Screen readers announce each box by its caption.
    Label2->setBuddy(DateEdit);
    Label1->setBuddy(TitleEdit);
    Label3->setBuddy(PercList);

    constexpr int captionGap = 2;
    constexpr int groupGap = 6;

    auto *root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(8, 8, 10, 9);
    root->setSpacing(0);

    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    dateRow->addWidget(Image1, 0, Qt::AlignTop);
    auto *dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(captionGap);
    dateColumn->addWidget(Label2);
    dateColumn->addWidget(DateEdit);
    dateColumn->addWidget(DateHint);
    dateRow->addLayout(dateColumn, 1);
    root->addLayout(dateRow);

    root->addSpacing(groupGap);
    root->addWidget(Label1);
    root->addSpacing(captionGap);
    root->addWidget(TitleEdit);

    root->addSpacing(groupGap);
    root->addWidget(Label3);
    root->addSpacing(captionGap);
    root->addWidget(PercList);

    root->addSpacing(groupGap);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(8);
    auto *linkColumn = new QVBoxLayout;
    linkColumn->setSpacing(captionGap);
    linkColumn->addWidget(Label4);
    // Only the link's text is clickable, not the empty space beside it.
    linkColumn->addWidget(Label5, 0, Qt::AlignLeft);
    bottomRow->addLayout(linkColumn);
    bottomRow->addStretch(1);
    bottomRow->addWidget(Button1, 0, Qt::AlignBottom);
    root->addLayout(bottomRow);

    setTabOrder(TitleEdit, PercList);
    setTabOrder(PercList, Button1);
    setTabOrder(Button1, DateEdit);
    TitleEdit->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TPropForm::Button1Click);
    connect(DateEdit, &QLineEdit::textChanged, this, &TPropForm::showDateHint);

    FormCreate();
}

void TPropForm::selectAwareness(const QString &text)
{
    // A second call replaces what the first one offered.
    if (storedItem && storedItem->data(kRole).toInt() == int(Option::Stored))
        delete PercList->takeItem(PercList->row(storedItem));
    storedItem = nullptr;

    const QLocale locale;
    const QString wanted = locale.toLower(text);
    for (int i = 0; i < PercList->count() && !storedItem; ++i) {
        if (locale.toLower(PercList->item(i)->text()) == wanted)
            storedItem = PercList->item(i);
    }
    if (!storedItem) {
        // A value typed by hand or kept from another list: the user sees it
        // and it stays unless another option is chosen.
        storedItem = new QListWidgetItem(text);
        storedItem->setData(kRole, int(Option::Stored));
        PercList->insertItem(0, storedItem);
        PercList->updateGeometry();
    }
    stored = text;
    PercList->setCurrentItem(storedItem);
}

void TPropForm::setDateCheck(std::function<bool(const QString &)> readable, const QString &hint)
{
    dateReadable = std::move(readable);
    DateHint->setText(hint);
    showDateHint();
}

void TPropForm::showDateHint()
{
    const bool shown = dateReadable && !dateReadable(DateEdit->text());
    if (shown == !DateHint->isHidden())
        return;
    // Once shown, the hint keeps its room, so that the dialog does not jump
    // at every key while a date is being typed.
    if (shown) {
        QSizePolicy policy = DateHint->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        DateHint->setSizePolicy(policy);
    }
    DateHint->setVisible(shown);
    DateEdit->setAccessibleDescription(shown ? DateHint->text() : QString());
}

QString TPropForm::selectedAwareness() const
{
    const QList<QListWidgetItem *> selected = PercList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

std::optional<QString> TPropForm::chosenAwareness() const
{
    const QList<QListWidgetItem *> selected = PercList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    QListWidgetItem *chosen = selected.first();
    if (chosen == storedItem)
        return stored;
    if (chosen->data(kRole).toInt() == int(Option::Fallback))
        return std::nullopt;
    return chosen->text();
}

void TPropForm::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel: the values shown are stored however the dialog
    // closes, so Esc must not look like a way out without saving.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPropForm::FormCreate()
{
    QStringList options;
    // A list that cannot be read is as good as none: the fallback options
    // tell the user what to do.
    try {
        options = awareness::loadList(basePath + awareness::kFileName);
    } catch (...) {
        options.clear();
    }
    PercList->addItems(options);
    if (options.isEmpty()) {
        for (const QString &line : {QStringLiteral("Список не найден или пуст!"),
                                    QStringLiteral("Нажмите кнопку \"Список\" чтобы создать его.")}) {
            auto *item = new QListWidgetItem(line, PercList);
            item->setData(kRole, int(Option::Fallback));
        }
    }
    PercList->updateGeometry();
    PercList->setCurrentRow(0);
}

void TPropForm::Label5Click()
{
    const QString path = basePath + awareness::kFileName;
    // An editor asked to open a missing file may refuse or open nothing. An
    // existing file, or anything else of that name, is left as it is.
    (void)fs::createFileExclusively(path, {});
    launcher::open(QUrl::fromLocalFile(path));
}

void TPropForm::Button1Click()
{
    accept();
}
