#pragma once

#include "benchreport.h"

#include <QString>

#include <functional>
#include <string>

// Finding records in a journal of 100,000: the words matched in memory and
// the texts searched on worker threads, each set against a floor of the same
// run.
namespace searchbench {

using Add = std::function<benchmark::internal::Benchmark *(const std::string &name,
                                                            std::function<void(benchmark::State &)> run)>;

// base: the program folder of the large journal.
void registerFigures(const QString &base, const Add &add);
void checkTargets(const RatioReporter &results, Verdict &verdict);

} // namespace searchbench
