#pragma once

// Ticks of a monotonic clock and the usage time.

#include <QtGlobal>

// Milliseconds of a monotonic clock, cut to 32 bits like the system tick counter.
quint32 TickCount();
// The start tick the main window takes when it is created.
quint32 StartTick();
void TakeStartTick();
// Whole minutes from `startTick` to `nowTick` across a 32-bit wrap-around; at least 1.
int UsageMinutes(quint32 startTick, quint32 nowTick);
