#pragma once

#include <array>

// Days of each weather kind per month of a year: rows 1 ... 12 the months, row 13 the year,
// columns the weather codes 0 ... 5. Every half-day observation counts 0.5.
struct TWeatherCounts
{
    static constexpr int YearRow = 13;
    static constexpr int Kinds = 6;

    std::array<std::array<double, Kinds>, 14> value {};

    double at(int row, int code) const { return value[row][code]; }
    // Adds `halfDays` observations of `code` to the month and to the year.
    void addHalfDays(int month, int code, double halfDays)
    {
        value[month][code] += 0.5 * halfDays;
        value[YearRow][code] += 0.5 * halfDays;
    }
    void clear() { value = {}; }
};
