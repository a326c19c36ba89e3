/*
 * Monotonic milliseconds cut to 32 bits, one process-wide start tick, and the minutes between two
 * ticks.
 */
#include "core/Ticks.h"

#include <time.h>

namespace {

quint32 &startTickValue()
{
    static quint32 tick = 0;
    return tick;
}

} // namespace

quint32 TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const quint64 ms = quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
    // The cut wraps about every 49.7 days (2^32 ms).
    return quint32(ms);
}

quint32 StartTick()
{
    return startTickValue();
}

void TakeStartTick()
{
    startTickValue() = TickCount();
}

int UsageMinutes(quint32 startTick, quint32 nowTick)
{
    // Unsigned subtraction keeps the true span when the counter wrapped once.
    const quint32 elapsed = nowTick - startTick;
    // Example: start 4294967000, now 59704 gives elapsed 60000, so 1 minute.
    const int minutes = int(elapsed / 1000u / 60u);
    // A span under one minute counts as 1.
    return minutes == 0 ? 1 : minutes;
}
