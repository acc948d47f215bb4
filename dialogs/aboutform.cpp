#include "aboutform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    Button1 = new QPushButton(QStringLiteral("OK"), this);
}

void TAboutForm::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }
void TAboutForm::URLClick() {}
void TAboutForm::Button1Click() { accept(); }
