#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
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

    // Selects the first option equal to text without regard to letter case,
    // or the first option when none is.
    void selectAwareness(const QString &text);
    QString selectedAwareness() const;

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
};
