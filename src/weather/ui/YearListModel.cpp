#include "weather/ui/YearListModel.h"

#include <algorithm>

TYearListModel::TYearListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TYearListModel::setRange(int first, int last)
{
    // The same years again (the box is filled ahead, then at the first opening): no reset.
    if (first == m_first && std::max(last, first - 1) == m_last)
        return;
    beginResetModel();
    m_first = first;
    m_last = std::max(last, first - 1);
    endResetModel();
}

int TYearListModel::rowOfYear(int year) const
{
    return year >= m_first && year <= m_last ? year - m_first : -1;
}

int TYearListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_last - m_first + 1;
}

QVariant TYearListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::number(yearAt(index.row()));
    return {};
}

QModelIndexList TYearListModel::match(const QModelIndex &start, int role, const QVariant &value,
                                      int hits, Qt::MatchFlags flags) const
{
    // The box looks its items up by their exact text (findText, findData): at most one year's
    // row, found by arithmetic. Any other search walks the rows as usual.
    const bool exactText = (flags.toInt() & Qt::MatchTypeMask) == Qt::MatchExactly
        && value.typeId() == QMetaType::QString
        && (role == Qt::DisplayRole || role == Qt::EditRole);
    if (!exactText || !start.isValid() || start.model() != this)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const QString text = value.toString();
    bool ok = false;
    const int year = text.toInt(&ok);
    const int row = ok && QString::number(year) == text ? rowOfYear(year) : -1;
    QModelIndexList found;
    if (row >= 0 && hits != 0 && (row >= start.row() || flags.testFlag(Qt::MatchWrap)))
        found << index(row, 0);
    return found;
}
