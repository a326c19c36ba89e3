#pragma once

#include <QAbstractListModel>

// The items of the year box: the years first ... last, ascending, as text. A row is made when a
// view asks for it, so a span of thousands of years costs what the shown rows cost; finding a
// year's text is arithmetic, not a walk over the rows.
class TYearListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TYearListModel(QObject *parent = nullptr);

    // The years first ... last; none when last < first. Resets the model.
    void setRange(int first, int last);
    int firstYear() const { return m_first; }
    int lastYear() const { return m_last; }
    // The row of a year, or -1 when the box does not hold it.
    int rowOfYear(int year) const;
    int yearAt(int row) const { return m_first + row; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags
                          = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    int m_first = 1;
    int m_last = 0;
};
