#pragma once

#include "benchreport.h"

#include <QString>

#include <functional>
#include <string>

class MainWindow;

// Finding records in a journal of 100,000: the words matched in memory and
// the texts searched on worker threads, each set against a floor of the same
// run.
namespace searchbench {

using Add = std::function<benchmark::internal::Benchmark *(const std::string &name,
                                                            std::function<void(benchmark::State &)> run)>;

// base: the program folder of the large journal; form: the window shown on
// it, made at its first use.
void registerFigures(const QString &base, const std::function<MainWindow &()> &form, const Add &add);
void checkTargets(const RatioReporter &results, Verdict &verdict);

// Types the word into the window's search line at once, as a paste does, and
// returns when every text has been searched. onTick, when given, runs at
// every tick of a 10 ms timer meanwhile.
void searchInWindow(MainWindow &form, const QString &word, const std::function<void()> &onTick = {});
// Empties the search line and lets the window settle.
void clearSearch(MainWindow &form);

} // namespace searchbench
