#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QDateTime;

// The properties dialog: title, date text and awareness level of one record.
// It only shows and collects values; whoever opens it reads the values back
// and stores them, however the dialog closed, unless it was cancelled
// ("Отмена" or Esc). The close box does not cancel: it keeps what was typed.
class PropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PropertiesDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setDate(const QString &date);
    QString date() const;

    // The lines of the awareness list in file order, the first one chosen.
    // With none, two lines tell the user how to make the list.
    void setAwarenessOptions(const QStringList &options);
    // Preselects the record's stored awareness: the first option equal to it
    // without regard to letter case, or else the stored text itself, offered
    // as one more option before the others. A record that has no awareness
    // yet is not given one here and gets the first option.
    void setAwareness(const QString &stored);
    // The text of the option the list shows chosen.
    QString awareness() const;
    // What the record's awareness is to be: the stored text, exactly as it
    // was, while its preselected option stays chosen; the chosen option
    // otherwise; nothing while one of the lines shown for a missing list is
    // chosen, since those are no awareness at all.
    std::optional<QString> chosenAwareness() const;

    // While the date field holds a text that readable() refuses, hint shows
    // under it. The text is never refused: what the user typed is kept.
    void setDateCheck(std::function<bool(const QString &)> readable, const QString &hint);

    // The button beside the date field opens a calendar with a time field:
    // read gives the moment the field's text stands for (invalid when it
    // cannot be read, and the picker starts at now), write the text a chosen
    // moment is put in the field as. Without them there is no button.
    void setDatePicker(std::function<QString(const QDateTime &)> write,
                       std::function<QDateTime(const QString &)> read);
    // Closed with "Отмена" or Esc: nothing is to be stored.
    bool wasCancelled() const { return cancelled; }

signals:
    // The link to the awareness list file was clicked.
    void editAwarenessListRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancel();
    void createWidgets();
    // Named as the members, and each box after its caption for screen readers.
    void nameWidgets();
    void layOut();
    void showDateHint();
    void pickDate();

    std::function<bool(const QString &)> dateReadable;
    QListWidgetItem *storedItem = nullptr;
    QString storedText;

    QLabel *pictureLabel = nullptr;
    QLabel *dateLabel = nullptr;
    QLineEdit *dateEdit = nullptr;
    QLabel *dateHint = nullptr;
    QToolButton *datePickerButton = nullptr;
    std::function<QString(const QDateTime &)> writeDate;
    std::function<QDateTime(const QString &)> readDate;
    QLabel *titleLabel = nullptr;
    QLineEdit *titleEdit = nullptr;
    QLabel *awarenessLabel = nullptr;
    QListWidget *awarenessList = nullptr;
    QLabel *listFileLabel = nullptr;
    QLabel *listFileLink = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    bool cancelled = false;
};
