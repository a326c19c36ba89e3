#pragma once

#include <array>

// What the calendar grid holds about the shown month: the year and month, the ISO weekday of
// the 1st (`iCol`), the number of days (`iDay`) and of week rows (`FWeekCount`), and the day of
// each of its 48 slots (-1 = none; slot 0 is never used). Grid cell (row r >= 1, column c >= 1)
// is slot (r - 1) * 7 + c.
class TGridCellModel
{
public:
    static constexpr int SlotCount = 48;

    TGridCellModel();

    int iYear = 0;
    int iMonth = 0;
    int iCol = 0;
    int iDay = 0;
    int FWeekCount = 0;

    // Fills the slots from iYear and iMonth: day d goes to slot iCol + d - 1.
    void Init();
    // Every slot without a day.
    void clear();

    int slotDay(int slot) const;
    // The day in a grid cell, -1 for a cell without one (fixed cells included).
    int dayAt(int row, int col) const;

private:
    std::array<int, SlotCount> m_days;
};
