#include "dialogs_layout.h"
#include "fittingstatusbar.h"
#include "statuspanel.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

namespace {

// A window of the main window's starting size with the two panels of its
// status bar: the count, at least 120 pixels, and the text's panel that
// takes the rest.
struct Window
{
    Window()
    {
        window.setStatusBar(new FittingStatusBar);
        count = new StatusPanel(120, Qt::AlignCenter);
        text = new StatusPanel(0, Qt::AlignLeft | Qt::AlignVCenter);
        window.statusBar()->addWidget(count);
        window.statusBar()->addWidget(text, 1);
        window.setCentralWidget(new QWidget);
        window.resize(558, 447);
    }

    QMainWindow window;
    StatusPanel *count = nullptr;
    StatusPanel *text = nullptr;
};

} // namespace

class StatusPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeTextAtAnyFont_data();
    void wholeTextAtAnyFont();
    void narrowsAgainToItsLeast();
    void windowTooNarrowGrows();
};

void StatusPanelTest::wholeTextAtAnyFont_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<QString>("countText");

    const QString texts[] = {QStringLiteral("Всего записей: 0"), QStringLiteral("Всего записей: 12345"),
                             QStringLiteral("Всего записей: 100000"),
                             QStringLiteral("Найдено: 99999 из 100000")};
    for (const qreal size : {7.0, 9.0, 16.0}) {
        for (const QString &text : texts)
            QTest::addRow("%g pt, %s", size, qPrintable(text)) << size << text;
    }
}

void StatusPanelTest::wholeTextAtAnyFont()
{
    QFETCH(qreal, pointSize);
    QFETCH(QString, countText);

    ScopedAppFont font(pointSize);
    Window w;
    w.count->setText(countText);
    w.text->setText(QStringLiteral(" Символов в тексте: 123456"));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    QCOMPARE(textCut(w.count), QString());
    QCOMPARE(textCut(w.text), QString());
    QVERIFY(w.count->width() >= 120);
    // Side by side, the count first, and the text's panel to the bar's end.
    QVERIFY(w.count->geometry().right() < w.text->geometry().left());
    QVERIFY(w.text->geometry().right() <= w.window.statusBar()->contentsRect().right());
    QVERIFY(w.text->width() > w.window.statusBar()->width() / 2 - w.count->width());
}

void StatusPanelTest::narrowsAgainToItsLeast()
{
    Window w;
    w.count->setText(QStringLiteral("Всего записей: 5"));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const int least = w.count->width();
    QVERIFY(least >= 120);

    w.count->setText(QStringLiteral("Найдено: 99999 из 100000 и ещё немного текста"));
    QTRY_COMPARE(textCut(w.count), QString());
    QVERIFY(w.count->width() > least);

    // Back to a short text: the panel is as narrow as before, and the text's
    // panel has the room again.
    w.count->setText(QStringLiteral("Всего записей: 5"));
    QTRY_COMPARE(w.count->width(), least);
}

// A main window heeds only the status bar's own minimum width: the bar keeps
// it at what its panels need, whether the window is made narrow or a panel's
// text grows in a window already at its narrowest.
void StatusPanelTest::windowTooNarrowGrows()
{
    ScopedAppFont font(16);
    Window w;
    w.count->setText(QStringLiteral("Всего записей: 0"));
    w.text->setText(QStringLiteral(" Символов в тексте: 123456"));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    w.window.resize(100, 300);
    settleLayouts();
    QCOMPARE(textCut(w.count), QString());
    QCOMPARE(textCut(w.text), QString());

    const int narrowest = w.window.width();
    w.count->setText(QStringLiteral("Найдено: 99999 из 100000"));
    QTRY_VERIFY(w.window.width() > narrowest);
    QCOMPARE(textCut(w.count), QString());
    QCOMPARE(textCut(w.text), QString());
}

QTEST_MAIN(StatusPanelTest)
#include "widgets_statuspanel.moc"
