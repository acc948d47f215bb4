#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The properties dialog: title, date text and awareness level of one record.
// It only shows and collects values; the main window writes them.
class TPropForm : public QDialog
{
    Q_OBJECT

public:
    // basePath is the program folder (ending with a separator), where the
    // awareness list file lives. Construction loads the options.
    explicit TPropForm(const QString &basePath, QWidget *parent = nullptr);

    // Preselects the record's stored awareness: the first option equal to it
    // without regard to letter case, or else the stored text itself, offered
    // as one more option before the others. A record that has no awareness
    // yet is not given one here and gets the first option.
    void selectAwareness(const QString &stored);
    // The text of the option the list shows chosen.
    QString selectedAwareness() const;
    // What the record's awareness is to be: the stored text, exactly as it
    // was, while its preselected option stays chosen; the chosen option
    // otherwise; nothing while one of the lines shown for a missing list is
    // chosen, since those are no awareness at all.
    std::optional<QString> chosenAwareness() const;

    // While the date field holds a text that readable() refuses, hint shows
    // under it. The text is never refused: what the user typed is kept.
    void setDateCheck(std::function<bool(const QString &)> readable, const QString &hint);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *DateEdit = nullptr;
    QLineEdit *TitleEdit = nullptr;
    QListWidget *PercList = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void Label5Click();
    void Button1Click();
    void showDateHint();

    QString basePath;
    std::function<bool(const QString &)> dateReadable;
    QLabel *DateHint = nullptr;
    QListWidgetItem *storedItem = nullptr;
    QString stored;
};
