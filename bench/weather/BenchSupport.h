#pragma once

// What the weather benchmarks share: reading their few options and summing up the timings.

#include <QStringList>

#include <algorithm>
#include <vector>

// The value after `name` on the command line (--runs 300), or `fallback`.
inline int BenchArgument(const QStringList &args, const char *name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// The median and the fastest of a series of timings.
struct TBenchStats
{
    double median = 0;
    double fastest = 0;
};

inline TBenchStats BenchStats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front()};
}
