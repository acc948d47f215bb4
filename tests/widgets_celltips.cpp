/*
 * Checks that a tree view using ElidedCellTipDelegate shows a tooltip over a cell only when the
 * cell's text is drawn cut, and what that tooltip says. The List helper builds a two-column view
 * over a standard item model, adds rows, and sends a tooltip help event over a first-column cell,
 * then reads back whatever tip shows. Before each data row, any tip left by the previous row is
 * hidden. Each test then sets the column width, the font or the text length, and checks the tip's
 * text, the drawn picture or the size of the tip window.
 */
#include "dialogs_layout.h"
#include "elidedcelltipdelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace {

// A list as the main window's: report style, fixed column widths, the last
// column stretched.
struct List
{
    List()
    {
        model.setColumnCount(2);
        view.setModel(&model);
        view.setRootIsDecorated(false);
        // The delegate is parented to the view, so it is deleted with the view.
        view.setItemDelegate(new ElidedCellTipDelegate(&view));
        // The date column takes the space left over, so the first column keeps the width a test
        // gives it.
        view.header()->setStretchLastSection(true);
        view.resize(400, 200);
    }

    void addRow(const QString &cell, const QString &ownTip = QString())
    {
        auto *item = new QStandardItem(cell);
        if (!ownTip.isEmpty())
            item->setToolTip(ownTip);
        // Only the first column is ever hovered; the second holds a fixed date, so the row has a
        // last column to stretch.
        model.appendRow({item, new QStandardItem(QStringLiteral("2026-12-13"))});
    }

    // What the tooltip over the cell says, as plain text; empty when none
    // shows.
    QString tipOver(int row)
    {
        const QRect cell = view.visualRect(model.index(row, 0));
        // The event carries the cell's centre in viewport coordinates and in global ones.
        // sendEvent delivers it at once, so any tip is already up when it is read.
        QHelpEvent event(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(view.viewport(), &event);
        return shownToolTip();
    }

    QStandardItemModel model;
    QTreeView view;
};

const QString kLong = QStringLiteral("Полёт над ночным городом, потом лестница в подвал и разговор с братом у реки");

} // namespace

class CellTipsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wholeTextOfCutCell_data();
    void wholeTextOfCutCell();
    void cutWhereTheStyleCutsIt_data();
    void cutWhereTheStyleCutsIt();
    void tipWrapsLongTextsOnly_data();
    void tipWrapsLongTextsOnly();
};

void CellTipsTest::init()
{
    // Runs before every data row. A tip still up from the previous row would be read as this row's
    // answer, so the test waits until it is hidden.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void CellTipsTest::wholeTextOfCutCell_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("ownTip");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("tip");

    QTest::newRow("whole") << QStringLiteral("Лес") << QString() << 200 << QString();
    QTest::newRow("cut") << kLong << QString() << 200 << kLong;
    QTest::newRow("whole in a wide column") << kLong << QString() << 2000 << QString();
    QTest::newRow("whole, with the model's tip") << QStringLiteral("?") << QStringLiteral("Ожидается: 13.12.2026")
                                                 << 200 << QStringLiteral("Ожидается: 13.12.2026");
    // A cut cell with a tip of its own gives both: the whole text, a line break, then the model's
    // tip.
    QTest::newRow("cut, with the model's tip") << kLong << QStringLiteral("Ожидается: 13.12.2026") << 200
                                               << kLong + QStringLiteral("\nОжидается: 13.12.2026");
    const QString markup = QStringLiteral("<b>Жирный</b> сон & <i>курсив</i>, ") + kLong;
    // Markup in the cell comes back in the tip as the same characters, not as bold or italic.
    QTest::newRow("markup shown as typed") << markup << QString() << 200 << markup;
}

void CellTipsTest::wholeTextOfCutCell()
{
    QFETCH(QString, cell);
    QFETCH(QString, ownTip);
    QFETCH(int, width);
    QFETCH(QString, tip);

    List list;
    list.addRow(cell, ownTip);
    list.view.setColumnWidth(0, width);
    // The view is kept 200 pixels wider than the column, so the stretched date column takes the
    // slack and column 0 stays at the width just set.
    list.view.resize(width + 200, 200);
    list.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));

    QCOMPARE(list.tipOver(0), tip);
}

void CellTipsTest::cutWhereTheStyleCutsIt_data()
{
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("italic");

    // Three sizes, each plain and with an italic font on the item alone, make six rows.
    for (const qreal size : {7.0, 9.0, 16.0}) {
        QTest::addRow("%g pt", size) << size << false;
        QTest::addRow("%g pt, italic from the model", size) << size << true;
    }
}

// A column just wide enough for the text shows no tip; a few pixels less,
// and the text is drawn cut and the tip tells it whole.
void CellTipsTest::cutWhereTheStyleCutsIt()
{
    QFETCH(qreal, pointSize);
    QFETCH(bool, italic);

    // The font is made before the list, so the view is built under it, and the font outlives the
    // list by the order of destruction.
    ScopedAppFont font(pointSize);
    List list;
    const QString title = QStringLiteral("Полёт над рекой");
    list.addRow(title);
    if (italic) {
        QFont slanted = list.view.font();
        slanted.setItalic(true);
        // Only the item's font is slanted, not the view's, so the cut must be judged with the font
        // the cell is drawn in.
        list.model.item(0, 0)->setFont(slanted);
    }
    list.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));

    const QModelIndex cell = list.model.index(0, 0);
    // This is the width the view computes for the whole text. For example, at 150 pixels the
    // narrowed column below is 146.
    list.view.resizeColumnToContents(0);
    const int whole = list.view.columnWidth(0);
    const QImage wide = list.view.viewport()->grab(list.view.visualRect(cell)).toImage();
    QCOMPARE(list.tipOver(0), QString());

    list.view.setColumnWidth(0, whole - 4);
    QCOMPARE(list.tipOver(0), title);
    // It is cut indeed: drawn otherwise than at full width, over the part
    // both widths share.
    const QImage narrow = list.view.viewport()->grab(list.view.visualRect(cell)).toImage();
    // Only the left whole − 4 pixels are compared, which is the narrow picture's width, so the
    // wide picture's extra 4 pixels play no part.
    QVERIFY(narrow.copy(0, 0, whole - 4, narrow.height()) != wide.copy(0, 0, whole - 4, wide.height()));
}

void CellTipsTest::tipWrapsLongTextsOnly_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("lines");

    QTest::newRow("a few words on one line") << 5 << 1;
    // A hundred and twenty words must take at least four lines of the tip's font.
    QTest::newRow("a paragraph wraps") << 120 << 4;
}

void CellTipsTest::tipWrapsLongTextsOnly()
{
    QFETCH(int, words);
    QFETCH(int, lines);

    QStringList text;
    for (int i = 0; i < words; ++i)
        text.append(QStringLiteral("сон%1").arg(i));
    List list;
    list.addRow(text.join(u' '));
    // At 30 pixels even the five-word text is cut, so both rows show a tip.
    list.view.setColumnWidth(0, 30);
    list.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));

    QCOMPARE(list.tipOver(0), text.join(u' '));
    QWidget *tip = nullptr;
    // The tip window is found by its class name among the visible top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    }
    QVERIFY(tip);
    const QFontMetrics metrics(QToolTip::font());
    if (lines == 1) {
        // Under two line spacings tall means the short text stayed on one line.
        QVERIFY2(tip->height() < 2 * metrics.lineSpacing(), "a short text wrapped");
    } else {
        QVERIFY2(tip->height() >= lines * metrics.lineSpacing(), "a long text did not wrap");
        // The wrapped tip is bounded in width to 90 average characters of the tip's font.
        QVERIFY(tip->width() <= 90 * metrics.averageCharWidth());
    }
}

QTEST_MAIN(CellTipsTest)
#include "widgets_celltips.moc"
