// Spell checking of a 1 MB Russian text: the checker against Hunspell's own
// speed on the same words (the floor), and, in the real window on the
// offscreen platform, the longest the window stalls while a text of that
// size opens for editing and what one key press costs there.

#include "benchreport.h"
#include "mainwindow.h"
#include "panespelling.h"
#include "spellchecker.h"
#include "spellinghighlighter.h"
#include "wordscanner.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <hunspell.hxx>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const QString kFolder = QStringLiteral("/usr/share/hunspell");
QTemporaryDir scratch;

spelling::DictionaryChoice russian()
{
    return spelling::chooseDictionaries(spelling::findDictionaries({kFolder}),
                                        QLocale(QLocale::Russian, QLocale::Russia));
}

// 1 MB of lines of 60 to 100 characters: words of the Russian dictionary,
// the frequent ones far more often, as in real texts, and one in fifty with
// a letter dropped.
const QString &bigText()
{
    static const QString text = [] {
        QFile dic(kFolder + QLatin1String("/ru_RU.dic"));
        if (!dic.open(QIODevice::ReadOnly))
            return QString();
        QStringList words;
        dic.readLine(); // the count
        while (!dic.atEnd() && words.size() < 40000) {
            const QString line = QString::fromUtf8(dic.readLine()).trimmed();
            const QString word = line.section(u'/', 0, 0);
            if (word.size() > 1 && word[0].isLower())
                words.append(word);
        }
        std::mt19937 rng(27);
        std::shuffle(words.begin(), words.end(), rng);
        std::vector<double> weights;
        for (qsizetype i = 0; i < words.size(); ++i)
            weights.push_back(1.0 / double(i + 1));
        std::discrete_distribution<qsizetype> pick(weights.begin(), weights.end());
        QString out;
        qsizetype line = 0;
        qsizetype bytes = 0;
        while (bytes < 1024 * 1024 && !words.isEmpty()) {
            QString w = words[pick(rng)];
            if (rng() % 50 == 0 && w.size() > 3)
                w.remove(1 + qsizetype(rng() % (w.size() - 2)), 1);
            out += w;
            line += w.size();
            bytes += w.toUtf8().size() + 1;
            if (line > 60 + qsizetype(rng() % 40)) {
                out += u".\n";
                line = 0;
            } else {
                out += u' ';
            }
        }
        return out;
    }();
    return text;
}

QStringList lines()
{
    return bigText().split(u'\n');
}

// Hunspell alone on every word the checker looks at, each already in the
// dictionary's encoding.
void BM_Floor(benchmark::State &state)
{
    const spelling::DictionaryChoice choice = russian();
    Hunspell hunspell(QFile::encodeName(choice.cyrillic->affixPath).constData(),
                      QFile::encodeName(choice.cyrillic->wordsPath).constData());
    std::vector<std::string> words;
    for (const QString &l : lines()) {
        for (const spelling::WordSpan &w : spelling::wordsToCheck(l))
            words.push_back(l.mid(w.start, w.length).toStdString());
    }
    for (auto _ : state) {
        int wrong = 0;
        for (const std::string &w : words)
            wrong += !hunspell.spell(w);
        benchmark::DoNotOptimize(wrong);
    }
    state.counters["words"] = double(words.size());
}

// The checker from a fresh start (nothing remembered) over every line.
void BM_Check(benchmark::State &state)
{
    const QStringList all = lines();
    // Made and freed outside the timing: a dictionary takes a tenth of a
    // second to free.
    std::unique_ptr<spelling::SpellChecker> checker;
    for (auto _ : state) {
        state.PauseTiming();
        checker.reset();
        checker = spelling::SpellChecker::load(russian(), scratch.filePath(QStringLiteral("none.txt")));
        state.ResumeTiming();
        qsizetype wrong = 0;
        for (const QString &l : all)
            wrong += checker->misspelt(l).size();
        benchmark::DoNotOptimize(wrong);
        state.counters["marked"] = double(wrong);
    }
}

struct Window
{
    QTemporaryDir journal;
    std::unique_ptr<MainWindow> form;
    QPlainTextEdit *pane = nullptr;
    SpellingHighlighter *highlighter = nullptr;
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A window showing the 1 MB text, its dictionaries read.
std::unique_ptr<Window> shownWindow(bool checking)
{
    auto w = std::make_unique<Window>();
    const QString data = w->journal.filePath(QStringLiteral("Data"));
    QDir().mkpath(data);
    QFile ini(data + QLatin1String("/46000.5.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Dream]\r\nTitle=Big\r\nDate=2026-12-13\r\n");
    ini.close();
    QFile txt(data + QLatin1String("/46000.5.txt"));
    txt.open(QIODevice::WriteOnly);
    txt.write(bigText().toUtf8());
    txt.close();
    w->form = std::make_unique<MainWindow>(w->journal.path() + u'/');
    w->form->resize(800, 600);
    w->form->show();
    w->pane = w->form->findChild<QPlainTextEdit *>(QStringLiteral("textPane"));
    w->highlighter = w->pane->findChild<SpellingHighlighter *>();
    QAction *check = w->form->findChild<QAction *>(QStringLiteral("spellingAction"));
    const PaneSpelling *spelling = w->form->findChild<PaneSpelling *>();
    QElapsedTimer waited;
    waited.start();
    while (spelling->isLoading() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    check->setChecked(checking);
    if (spelling->isLoading() || check->isChecked() != checking || w->form->isEditing()
        || w->pane->document()->characterCount() < 500000)
        return nullptr;
    return w;
}

// From F2 on the shown text until the last block is checked: the longest
// the event loop is kept from turning, seen by a 1 ms timer.
void BM_OpenForEditing(benchmark::State &state, bool checking)
{
    auto w = shownWindow(checking);
    if (!w) {
        state.SkipWithError("no window with the text and the dictionaries");
        return;
    }
    QAction *edit = w->form->findChild<QAction *>(QStringLiteral("editAction"));
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        clock.start();
        edit->trigger();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } while (w->highlighter->isChecking() || clock.elapsed() < 50);
        longest = std::max(longest, clock.nsecsElapsed() - last);
        tick.stop();
        worst = std::max(worst, double(longest) / 1e6);
        state.PauseTiming();
        edit->trigger(); // saved, back to viewing
        settle();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = worst;
}

// One key typed in the middle of the edited text, its painting included,
// three hundred times: the 99th percentile.
void BM_KeyPress(benchmark::State &state, bool checking)
{
    auto w = shownWindow(checking);
    if (!w) {
        state.SkipWithError("no window with the text and the dictionaries");
        return;
    }
    QAction *edit = w->form->findChild<QAction *>(QStringLiteral("editAction"));
    edit->trigger();
    while (w->highlighter->isChecking())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTextCursor middle(w->pane->document()->findBlockByNumber(w->pane->document()->blockCount() / 2));
    w->pane->setTextCursor(middle);
    w->pane->centerCursor();
    w->pane->setFocus();
    settle();
    std::vector<double> keys;
    const QString letters = QStringLiteral("сонкарабль ");
    for (auto _ : state) {
        keys.clear();
        for (int i = 0; i < 300; ++i) {
            QElapsedTimer clock;
            clock.start();
            QTest::sendKeyEvent(QTest::Click, w->pane, Qt::Key_unknown, QString(letters[i % letters.size()]),
                                Qt::NoModifier);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            keys.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(keys.begin(), keys.end());
    state.counters["p99_ms"] = keys[keys.size() * 99 / 100];
    state.counters["median_ms"] = keys[keys.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the personal dictionary of the run's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    if (bigText().isEmpty()) {
        std::fprintf(stderr, "no Russian dictionary in %s\n", qPrintable(kFolder));
        return 2;
    }
    benchmark::RegisterBenchmark("spelling/floor", BM_Floor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("spelling/check", BM_Check)->Unit(benchmark::kMillisecond);
    // The same with the checking switched off: what the pane costs without it.
    for (const bool checking : {true, false}) {
        const std::string suffix = checking ? "" : "/unchecked";
        benchmark::RegisterBenchmark(("spelling/openForEditing" + suffix).c_str(), BM_OpenForEditing, checking)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("spelling/keyPress" + suffix).c_str(), BM_KeyPress, checking)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    RatioReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);

    std::printf("\nTargets:\n");
    Verdict verdict;
    verdict.check("spelling/check / spelling/floor", ratio(results["spelling/check"], results["spelling/floor"]), 1.5);
    std::printf("  (the window's stall while opening and the key press's p99 are the counters stall_ms <= 50 "
                "and p99_ms <= 16 above)\n");
    return verdict.missed > 0 ? 1 : 0;
}
