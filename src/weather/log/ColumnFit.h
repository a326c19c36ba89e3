#pragma once

#include <QList>

// Fits columns to a printable width: x = available / (sum of the widths + reserve); unless x is
// 1 (within 0.000001) every width becomes the integer part of x times itself.
QList<int> FitColumnWidths(const QList<int> &widths, int available, int reserve);
