#include "propertiesdialog.h"

#include "linklabel.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateTime>
#include <QFrame>
#include <QTimeEdit>
#include <QToolButton>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>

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

PropertiesDialog::PropertiesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("Properties"));

    createWidgets();
    nameWidgets();
    layOut();

    setTabOrder(titleEdit, awarenessList);
    setTabOrder(awarenessList, listFileLink);
    setTabOrder(listFileLink, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, dateEdit);
    titleEdit->setFocus();

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &PropertiesDialog::cancel);
    connect(dateEdit, &QLineEdit::textChanged, this, &PropertiesDialog::showDateHint);

    setAwarenessOptions({});
}

void PropertiesDialog::createWidgets()
{
    pictureLabel = new QLabel(this);
    pictureLabel->setFixedSize(32, 32);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/morvanta-32.png"));
    icon.addFile(QStringLiteral(":/icons/morvanta-64.png"));
    icon.addFile(QStringLiteral(":/icons/morvanta-128.png"));
    pictureLabel->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));

    dateLabel = new QLabel(tr("Date:"), this);
    dateEdit = new QLineEdit(this);
    datePickerButton = new QToolButton(this);
    datePickerButton->setText(QStringLiteral("…"));
    datePickerButton->setToolTip(tr("Choose the date from a calendar (Alt+Down)"));
    datePickerButton->setAccessibleName(tr("Choose the date from a calendar"));
    // Out of the Tab chain, as the keyboard has Alt+Down in the field.
    datePickerButton->setFocusPolicy(Qt::NoFocus);
    datePickerButton->setVisible(false);
    connect(datePickerButton, &QToolButton::clicked, this, &PropertiesDialog::pickDate);
    dateEdit->installEventFilter(this);
    dateHint = new QLabel(this);
    dateHint->setWordWrap(true);
    dateHint->setVisible(false);
    titleLabel = new QLabel(tr("Title:"), this);
    titleEdit = new QLineEdit(this);
    awarenessLabel = new QLabel(tr("Awareness (keys 1,2,3,...):"), this);
    awarenessList = new AwarenessListBox(this);
    awarenessList->setSelectionMode(QAbstractItemView::SingleSelection);
    awarenessList->setUniformItemSizes(true);
    listFileLabel = new QLabel(tr("Change the list of options:"), this);
    listFileLink = new LinkLabel(QStringLiteral("Perception.txt"), [this] { emit editAwarenessListRequested(); }, this);
    listFileLink->setCursor(Qt::PointingHandCursor);
    // Reached with Tab, so that the keyboard can open the list too.
    listFileLink->setFocusPolicy(Qt::TabFocus);
    listFileLink->setAccessibleDescription(tr("Open the list of options in a text editor"));
    // Only the underline is set here; the rest follows the dialog's font.
    QFont underlined;
    underlined.setUnderline(true);
    listFileLink->setFont(underlined);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
}

void PropertiesDialog::nameWidgets()
{
    // Named as the members, so that tests and tools can find them.
    setObjectName(QStringLiteral("PropertiesDialog"));
    const std::pair<QWidget *, const char *> names[] = {
        {pictureLabel, "pictureLabel"},     {titleLabel, "titleLabel"},       {dateLabel, "dateLabel"},
        {awarenessLabel, "awarenessLabel"}, {listFileLabel, "listFileLabel"}, {listFileLink, "listFileLink"},
        {dateEdit, "dateEdit"},             {dateHint, "dateHint"},           {titleEdit, "titleEdit"},
        {awarenessList, "awarenessList"},   {okButton, "okButton"},           {cancelButton, "cancelButton"},
        {datePickerButton, "datePickerButton"},
    };
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1StringView(name));

    // Screen readers announce each box by its caption. A line edit takes
    // its name from its buddy label, a list box does not: it is given the
    // caption as its name.
    dateLabel->setBuddy(dateEdit);
    titleLabel->setBuddy(titleEdit);
    awarenessLabel->setBuddy(awarenessList);
    awarenessList->setAccessibleName(awarenessLabel->text());
}

void PropertiesDialog::layOut()
{
    constexpr int captionGap = 2;
    constexpr int groupGap = 6;

    auto *root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(8, 8, 10, 9);
    root->setSpacing(0);

    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    dateRow->addWidget(pictureLabel, 0, Qt::AlignTop);
    auto *dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(captionGap);
    dateColumn->addWidget(dateLabel);
    auto *dateField = new QHBoxLayout;
    dateField->setSpacing(2);
    dateField->addWidget(dateEdit, 1);
    dateField->addWidget(datePickerButton);
    dateColumn->addLayout(dateField);
    dateColumn->addWidget(dateHint);
    dateRow->addLayout(dateColumn, 1);
    root->addLayout(dateRow);

    root->addSpacing(groupGap);
    root->addWidget(titleLabel);
    root->addSpacing(captionGap);
    root->addWidget(titleEdit);

    root->addSpacing(groupGap);
    root->addWidget(awarenessLabel);
    root->addSpacing(captionGap);
    root->addWidget(awarenessList);

    root->addSpacing(groupGap);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(8);
    auto *linkColumn = new QVBoxLayout;
    linkColumn->setSpacing(captionGap);
    linkColumn->addWidget(listFileLabel);
    // Only the link's text is clickable, not the empty space beside it.
    linkColumn->addWidget(listFileLink, 0, Qt::AlignLeft);
    bottomRow->addLayout(linkColumn);
    bottomRow->addStretch(1);
    bottomRow->addWidget(okButton, 0, Qt::AlignBottom);
    bottomRow->addWidget(cancelButton, 0, Qt::AlignBottom);
    root->addLayout(bottomRow);
}

void PropertiesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PropertiesDialog::cancel()
{
    cancelled = true;
    reject();
}

void PropertiesDialog::setTitle(const QString &title)
{
    titleEdit->setText(title);
}

QString PropertiesDialog::title() const
{
    return titleEdit->text();
}

void PropertiesDialog::setDate(const QString &date)
{
    dateEdit->setText(date);
}

QString PropertiesDialog::date() const
{
    return dateEdit->text();
}

void PropertiesDialog::setAwarenessOptions(const QStringList &options)
{
    awarenessList->clear();
    storedItem = nullptr;
    awarenessList->addItems(options);
    // A list that is missing, empty or unreadable gets lines that tell the
    // user what to do; they are no awareness.
    if (options.isEmpty()) {
        for (const QString &line : {tr("The list is missing or empty!"),
                                    tr("Click Perception.txt below to create it.")}) {
            auto *item = new QListWidgetItem(line, awarenessList);
            item->setData(kRole, int(Option::Fallback));
        }
    }
    awarenessList->updateGeometry();
    awarenessList->setCurrentRow(0);
}

void PropertiesDialog::setAwareness(const QString &stored)
{
    // A second call replaces what the first one offered.
    if (storedItem && storedItem->data(kRole).toInt() == int(Option::Stored))
        delete awarenessList->takeItem(awarenessList->row(storedItem));
    storedItem = nullptr;

    const QLocale locale;
    const QString wanted = locale.toLower(stored);
    for (int i = 0; i < awarenessList->count() && !storedItem; ++i) {
        if (locale.toLower(awarenessList->item(i)->text()) == wanted)
            storedItem = awarenessList->item(i);
    }
    if (!storedItem) {
        // A value typed by hand or kept from another list: the user sees it
        // and it stays unless another option is chosen.
        storedItem = new QListWidgetItem(stored);
        storedItem->setData(kRole, int(Option::Stored));
        awarenessList->insertItem(0, storedItem);
        awarenessList->updateGeometry();
    }
    storedText = stored;
    awarenessList->setCurrentItem(storedItem);
}

std::optional<QString> PropertiesDialog::chosenAwareness() const
{
    const QList<QListWidgetItem *> selected = awarenessList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    QListWidgetItem *chosen = selected.first();
    if (chosen == storedItem)
        return storedText;
    if (chosen->data(kRole).toInt() == int(Option::Fallback))
        return std::nullopt;
    return chosen->text();
}

void PropertiesDialog::setDateCheck(std::function<bool(const QString &)> readable, const QString &hint)
{
    dateReadable = std::move(readable);
    dateHint->setText(hint);
    showDateHint();
}

void PropertiesDialog::showDateHint()
{
    const bool shown = dateReadable && !dateReadable(dateEdit->text());
    if (shown == !dateHint->isHidden())
        return;
    // Once shown, the hint keeps its room, so that the dialog does not jump
    // at every key while a date is being typed.
    if (shown) {
        QSizePolicy policy = dateHint->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        dateHint->setSizePolicy(policy);
    }
    dateHint->setVisible(shown);
    dateEdit->setAccessibleDescription(shown ? dateHint->text() : QString());
}

void PropertiesDialog::setDatePicker(std::function<QString(const QDateTime &)> write,
                                     std::function<QDateTime(const QString &)> read)
{
    writeDate = std::move(write);
    readDate = std::move(read);
    datePickerButton->setVisible(bool(writeDate));
}

bool PropertiesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dateEdit && event->type() == QEvent::KeyPress && writeDate) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            pickDate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PropertiesDialog::pickDate()
{
    if (!writeDate)
        return;
    QDateTime start = readDate ? readDate(dateEdit->text()) : QDateTime();
    if (!start.isValid())
        start = QDateTime::currentDateTime();

    // A popup under the field: it closes on a click elsewhere or Esc, and
    // the field keeps its text then.
    auto *picker = new QFrame(this, Qt::Popup);
    picker->setObjectName(QStringLiteral("datePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFrameShape(QFrame::StyledPanel);
    auto *calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(locale());
    calendar->setFirstDayOfWeek(locale().firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setSelectedDate(start.date());
    auto *time = new QTimeEdit(start.time(), picker);
    time->setObjectName(QStringLiteral("datePickerTime"));
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->setAccessibleName(tr("Time"));
    auto *choose = new QPushButton(tr("OK"), picker);
    choose->setObjectName(QStringLiteral("datePickerOk"));
    auto *timeRow = new QHBoxLayout;
    auto *timeLabel = new QLabel(tr("Time:"), picker);
    timeLabel->setBuddy(time);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(time, 1);
    timeRow->addWidget(choose);
    auto *layout = new QVBoxLayout(picker);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(calendar);
    layout->addLayout(timeRow);

    const auto chosen = [this, picker, calendar, time] {
        dateEdit->setText(writeDate(QDateTime(calendar->selectedDate(), time->time())));
        picker->close();
        dateEdit->setFocus();
    };
    connect(choose, &QPushButton::clicked, picker, chosen);
    connect(calendar, &QCalendarWidget::activated, picker, chosen);
    // Enter in the time field chooses, as in the calendar; leaving it does not.
    connect(time, &QTimeEdit::editingFinished, picker, [time, chosen] {
        if (time->hasFocus())
            chosen();
    });

    picker->adjustSize();
    picker->move(dateEdit->mapToGlobal(QPoint(0, dateEdit->height())));
    picker->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

QString PropertiesDialog::awareness() const
{
    const QList<QListWidgetItem *> selected = awarenessList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

