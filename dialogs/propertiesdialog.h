#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The properties dialog: title, date text and awareness level of one record.
// It only shows and collects values; whoever opens it reads the values back
// and stores them, however the dialog closed.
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
    // Chooses the first option equal to text without regard to letter case,
    // or the first option when none is.
    void setAwareness(const QString &text);
    // The chosen option's own text.
    QString awareness() const;

    // While the date field holds a text that readable() refuses, hint shows
    // under it. The text is never refused: what the user typed is kept.
    void setDateCheck(std::function<bool(const QString &)> readable, const QString &hint);

signals:
    // The link to the awareness list file was clicked.
    void editAwarenessListRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showDateHint();

    std::function<bool(const QString &)> dateReadable;

    QLabel *pictureLabel = nullptr;
    QLabel *dateLabel = nullptr;
    QLineEdit *dateEdit = nullptr;
    QLabel *dateHint = nullptr;
    QLabel *titleLabel = nullptr;
    QLineEdit *titleEdit = nullptr;
    QLabel *awarenessLabel = nullptr;
    QListWidget *awarenessList = nullptr;
    QLabel *listFileLabel = nullptr;
    QLabel *listFileLink = nullptr;
    QPushButton *okButton = nullptr;
};
