/*
 * Maps the shown month's days onto the calendar grid's numbered slots. Init works out the day
 * count, the first weekday and the week rows, then writes day d into slot iCol + d - 1. dayAt
 * turns a row and column into a slot. A 31-day month starting Sunday (7) reaches slot 37.
 */
#include "weather/log/GridCellModel.h"

#include "weather/log/WeatherCalendar.h"

TGridCellModel::TGridCellModel()
{
    m_days.fill(-1);
}

void TGridCellModel::clear()
{
    m_days.fill(-1);
}

void TGridCellModel::Init()
{
    clear();
    if (iYear < 1 || iYear > 9999 || iMonth < 1 || iMonth > 12) {
        iDay = iCol = FWeekCount = 0;
        return;
    }
    iDay = DaysInMonth(iYear, iMonth);
    iCol = FirstWeekday(iYear, iMonth);
    FWeekCount = CalcWeeks(iYear, iMonth).last;
    for (int d = 1; d <= iDay; ++d)
        m_days[iCol + d - 1] = d;
}

int TGridCellModel::slotDay(int slot) const
{
    return slot > 0 && slot < SlotCount ? m_days[slot] : -1;
}

int TGridCellModel::dayAt(int row, int col) const
{
    if (row < 1 || col < 1 || col > 7)
        return -1;
    return slotDay((row - 1) * 7 + col);
}
