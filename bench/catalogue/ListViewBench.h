#pragma once

// Timing helpers of the tile view benchmarks: the median of several rounds, in microseconds.

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <utility>
#include <cstdio>

namespace ListViewBench {

template<typename Round>
double medianMicroseconds(int rounds, int perRound, Round round)
{
    QList<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < perRound; ++i)
            round();
        times << double(timer.nsecsElapsed()) / 1000.0 / perRound;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Measures two operations in alternating rounds, so both see the same load on a shared
// machine; gives the median per-operation time of each.
template<typename A, typename B>
std::pair<double, double> interleavedMedians(int rounds, int perRoundA, A a, int perRoundB, B b)
{
    QList<double> timesA, timesB;
    for (int r = 0; r < rounds; ++r) {
        timesA << medianMicroseconds(1, perRoundA, a);
        timesB << medianMicroseconds(1, perRoundB, b);
    }
    std::sort(timesA.begin(), timesA.end());
    std::sort(timesB.begin(), timesB.end());
    return {timesA.at(timesA.size() / 2), timesB.at(timesB.size() / 2)};
}

inline void report(const char *what, double measured, const char *baselineName, double baseline,
                   double allowedRatio)
{
    const double ratio = measured / baseline;
    std::printf("%s: %.2f us; baseline %s: %.2f us; ratio %.3f (target <= %.1f) %s\n", what,
                measured, baselineName, baseline, ratio, allowedRatio,
                ratio <= allowedRatio ? "OK" : "OVER TARGET");
}

} // namespace ListViewBench
