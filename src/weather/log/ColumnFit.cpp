/*
 * Scales column widths so they and a reserve fill the available width, truncating each scaled
 * width. For example, widths 100 and 200 with reserve 0 and available 150 give 50 and 100.
 */
#include "weather/log/ColumnFit.h"

#include <cmath>

QList<int> FitColumnWidths(const QList<int> &widths, int available, int reserve)
{
    double sum = reserve;
    for (int w : widths)
        sum += w;
    if (sum == 0)
        return widths;
    const double x = available / sum;
    if (std::fabs(x - 1.0) <= 0.000001)
        return widths;
    QList<int> fitted;
    fitted.reserve(widths.size());
    for (int w : widths)
        fitted.append(std::max(0, int(std::trunc(x * w))));
    return fitted;
}
