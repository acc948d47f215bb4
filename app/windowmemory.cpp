#include "windowmemory.h"

#include "recordlistview.h"
#include "usersettings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

namespace windowmemory {

namespace {

const QString kGroup = QStringLiteral("Window");
const QString kGeometry = QStringLiteral("Window/Geometry");
const QString kMaximized = QStringLiteral("Window/Maximized");
const QString kSplitter = QStringLiteral("Window/Splitter");
const QString kColumns = QStringLiteral("Window/Columns");
const QString kOrder = QStringLiteral("Window/Order");
const QString kJournals = QStringLiteral("Journals");

// The window as the program first showed it; a first start never goes below.
constexpr QSize kSmallest(558, 447);

// A window is only back on a screen when enough of it shows there to be
// grabbed and moved.
constexpr int kGrabbableWidth = 100;
constexpr int kGrabbableHeight = 40;

QString journalKey(const QString &basePath)
{
    // One journal reached by two paths (a link, a trailing separator) is one
    // journal; the hash keeps a path's characters out of the key.
    const QFileInfo info(basePath);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    return kJournals + u'/' + QString::fromLatin1(hash) + QStringLiteral("/Record");
}

const QScreen *screenShowing(const QRect &geometry)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(geometry);
        if (shown.width() >= kGrabbableWidth && shown.height() >= kGrabbableHeight)
            return screen;
    }
    return nullptr;
}

} // namespace

QSize firstStartSize(const QRect &available)
{
    const QSize twoThirds = available.size() * 2 / 3;
    return twoThirds.expandedTo(kSmallest).boundedTo(available.size());
}

bool restoreLayout(QMainWindow *window, QSplitter *splitter, RecordListView *list)
{
    QSettings settings = userSettings();
    QRect geometry = settings.value(kGeometry).toRect();
    const QScreen *screen = geometry.isValid() ? screenShowing(geometry) : nullptr;
    const bool restored = screen != nullptr;
    if (restored) {
        // A screen smaller than it was takes the window whole.
        const QRect available = screen->availableGeometry();
        geometry.setSize(geometry.size().boundedTo(available.size()));
        window->setGeometry(geometry);
        if (settings.value(kMaximized).toBool())
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        const QScreen *primary = QGuiApplication::primaryScreen();
        window->resize(primary ? firstStartSize(primary->availableGeometry()) : kSmallest);
    }

    if (!splitter->restoreState(settings.value(kSplitter).toByteArray())) {
        // The list takes a little less than half, enough for many rows.
        const int height = window->height();
        splitter->setSizes({height * 2 / 5, height * 3 / 5});
    }
    // Widths only: the order's indicator follows the order.
    QHeaderView *header = list->header();
    const int indicator = header->sortIndicatorSection();
    const Qt::SortOrder direction = header->sortIndicatorOrder();
    if (header->restoreState(settings.value(kColumns).toByteArray()))
        header->setSortIndicator(indicator, direction);
    else
        list->fitColumns(window->width());
    return restored;
}

void saveLayout(const QMainWindow *window, const QSplitter *splitter, const QHeaderView *header)
{
    QSettings settings = userSettings();
    settings.setValue(kGeometry, window->normalGeometry());
    settings.setValue(kMaximized, window->isMaximized());
    settings.setValue(kSplitter, splitter->saveState());
    settings.setValue(kColumns, header->saveState());
}

std::optional<journal::Order> order()
{
    bool ok = false;
    const int stored = userSettings().value(kOrder).toInt(&ok);
    if (!ok || stored < int(journal::Order::ByTitle) || stored > int(journal::Order::ByDate))
        return std::nullopt;
    return journal::Order(stored);
}

void saveOrder(journal::Order order)
{
    userSettings().setValue(kOrder, int(order));
}

QByteArray focusedRecord(const QString &basePath)
{
    return userSettings().value(journalKey(basePath)).toByteArray();
}

void saveFocusedRecord(const QString &basePath, const QByteArray &settingsFileName)
{
    QSettings settings = userSettings();
    if (settingsFileName.isEmpty())
        settings.remove(journalKey(basePath));
    else
        settings.setValue(journalKey(basePath), settingsFileName);
}

void forget()
{
    QSettings settings = userSettings();
    settings.remove(kGroup);
    settings.remove(kJournals);
}

} // namespace windowmemory
