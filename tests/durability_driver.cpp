// A user at the keyboard of the real program, loaded into it as an input
// plug-in (QT_QPA_GENERIC_PLUGINS=morvantadriver:<report file>): it opens the
// first record's text, pastes a long text, saves it, answers every box, and
// writes what it saw to the report file, one "key: value" line each; then it
// leaves the program with F10 without saving.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class Session : public QObject
{
public:
    explicit Session(const QString &reportPath) : reportPath(reportPath)
    {
        // Boxes are answered from a timer, which runs in their own loops too.
        answering.setInterval(20);
        QObject::connect(&answering, &QTimer::timeout, this, [this] { answer(); });
        answering.start();
        QTimer::singleShot(0, this, [this] { waitForTheWindow(); });
    }

private:
    QWidget *window() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("MainWindow") && w->isVisible())
                return w;
        }
        return nullptr;
    }

    void waitForTheWindow()
    {
        QWidget *w = window();
        if (!w || !QApplication::focusWidget()) {
            if (++tries > 500) {
                note("window", QStringLiteral("never shown"));
                QCoreApplication::exit(3);
                return;
            }
            QTimer::singleShot(20, this, [this] { waitForTheWindow(); });
            return;
        }
        drive(w);
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window(), Qt::Key(k), modifiers);
    }

    void drive(QWidget *w)
    {
        auto *editor = w->findChild<QPlainTextEdit *>(QStringLiteral("textPane"));
        key(Qt::Key_F2);
        note("editing after F2", yesNo(editor && !editor->isReadOnly()));
        // Far more than the file size limit the test sets.
        const QString text = QStringLiteral("A dream that does not fit.\n").repeated(4000);
        QApplication::clipboard()->setText(text);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_F2);
        note("editing after saving", yesNo(editor && !editor->isReadOnly()));
        note("text kept", yesNo(editor && editor->toPlainText() == text));
        // The offscreen platform, unlike a window manager, leaves no window
        // active once a box has closed.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        // Leaving asks whether to save: No.
        key(Qt::Key_F10);
    }

    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == answered)
            return;
        answered = box;
        note("box", box->text());
        QAbstractButton *button = box->button(QMessageBox::No);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (button)
            QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    static QString yesNo(bool yes) { return yes ? QStringLiteral("yes") : QStringLiteral("no"); }

    void note(const char *what, const QString &value)
    {
        QFile report(reportPath);
        if (report.open(QIODevice::Append))
            report.write(QByteArray(what) + ": " + value.toUtf8() + '\n');
    }

    QString reportPath;
    QTimer answering;
    QPointer<QMessageBox> answered;
    int tries = 0;
};

class Driver : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "durability_driver.json")

public:
    QObject *create(const QString &, const QString &specification) override
    {
        return new Session(specification);
    }
};

} // namespace

#include "durability_driver.moc"
