#include "propform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TPropForm::TPropForm(const QString &basePath, QWidget *parent) : QDialog(parent), basePath(basePath)
{
    TitleEdit = new QLineEdit(this);
    DateEdit = new QLineEdit(this);
    PercList = new QListWidget(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    FormCreate();
}

void TPropForm::selectAwareness(const QString &) {}
QString TPropForm::selectedAwareness() const { return {}; }
void TPropForm::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }
void TPropForm::FormCreate() {}
void TPropForm::Label5Click() {}
void TPropForm::Button1Click() { accept(); }
