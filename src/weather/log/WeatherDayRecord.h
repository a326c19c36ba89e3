#pragma once

// Writing the weather of one project's day. The database holds at most one record per project
// and day: a save updates the day's record or inserts it, in one transaction, and a unique
// index on the project and the day (as date() reads it) refuses a second one whatever writes it.

#include "platform/core/AppError.h"
#include "weather/log/WeatherStatements.h"

#include <QSqlDatabase>

class QDate;

struct TDayRecordResult
{
    int weatherId = 0; // key of the day's record
    bool inserted = false; // the day had no record before
};

// Name of the unique index on (ProjectID, date(WeatherDate)).
inline constexpr const char *OneRecordPerDayIndexName = WeatherSql::OneRecordPerDayIndexName;

// Gives the file the unique day index when it lacks it. Never deletes a row: a file that
// already holds two records of one day (written by an older version) keeps them and gets the
// index once saving those days has merged them. Returns whether the index is there afterwards.
bool EnsureOneRecordPerDay(const QSqlDatabase &db);

// The project a day was recorded for is no longer in the database; nothing was written.
class TProjectGone : public AppError
{
public:
    using AppError::AppError;
};

// Stores `am` and `pm` (weather codes 0 ... 5, -1 for none) for the project's day, in one
// transaction: the day's record is updated when the day has one, otherwise a record keyed
// NextWeatherID is inserted. Further records of the same day, left by older versions, are
// removed (the one with the lowest key stays), so the day counts once. Raises TProjectGone when
// the project does not exist (checked inside the transaction), and AppError when the
// connection is not open, a code or the date is out of range, or a statement fails; nothing is
// changed then.
TDayRecordResult RecordDayWeather(const QSqlDatabase &db, int projectId, const QDate &date, int am,
                                  int pm);
