#pragma once

#include <array>

// The recorded weather of one project's month, by day of the month.
struct TDayWeather
{
    bool recorded = false;
    int am = -1; // weather code, -1 = none
    int pm = -1;
};

struct TMonthWeather
{
    // Index 1 ... 31; index 0 is never used.
    std::array<TDayWeather, 32> days {};

    // The day's record, or nullptr when the day has none.
    const TDayWeather *find(int day) const
    {
        return day >= 1 && day <= 31 && days[day].recorded ? &days[day] : nullptr;
    }
    void clear() { days = {}; }
};
