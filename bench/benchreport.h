/*
 * Collects seconds per benchmark while printing the usual console table, then checks ratios of
 * them against limits. Iteration runs and the median aggregate write the same key, and the last
 * one reported stays. Verdict prints one line per target and counts it as held, missed or
 * unmeasured. ratio turns an absent figure into -1, which check then counts as unmeasured.
 */
#pragma once

// What every benchmark here prints at its end: the median of each figure,
// and each target as a ratio of figures of the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchreport {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * unit(run.time_unit);
        }
    }

    // Seconds per iteration, the median when repeated; negative when absent.
    double operator[](const std::string &name) const
    {
        const auto it = seconds.find(name);
        return it == seconds.end() ? -1.0 : it->second;
    }

private:
    // Factor from the run's time unit to seconds: 12.5 in kMillisecond gives 0.0125 s.
    static double unit(benchmark::TimeUnit u)
    {
        switch (u) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        case benchmark::kSecond:
            break;
        }
        return 1.0;
    }

    std::map<std::string, double> seconds;
};

struct Verdict
{
    int held = 0;
    int missed = 0;
    int unmeasured = 0;

    void check(const char *what, double value, double limit, const char *unit = "x")
    {
        if (value < 0) {
            std::printf("  %-58s %10s  <= %-8g %s\n", what, "-", limit, "not measured");
            ++unmeasured;
            return;
        }
        const bool ok = value <= limit;
        std::printf("  %-58s %10.2f  <= %g %-5s %s\n", what, value, limit, unit, ok ? "HOLDS" : "MISSED");
        ok ? ++held : ++missed;
    }
};

// A negative numerator, or a zero or negative denominator, gives -1, so a figure that never ran
// shows as not measured instead of being divided by.
inline double ratio(double a, double b)
{
    return (a < 0 || b <= 0) ? -1.0 : a / b;
}

} // namespace benchreport
