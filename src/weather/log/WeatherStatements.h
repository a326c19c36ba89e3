#pragma once

// Every statement the weather windows run on the weather database and on project files. Values
// are always bound ('?'), never written into the text, so what is stored is exactly what was
// typed. Texts compare as texts and numbers as numbers, as they would in the statements with
// their values written in.
//
// Dates are stored as yyyy-MM-dd text and always read through date(). The month, year and day
// columns computed in SQL are texts: two-digit month and day, four-digit year.
namespace WeatherSql {

// ---- projects ------------------------------------------------------------------------------

inline constexpr const char *ProjectList
    = "select ProjectID, ProjectName from ProjectInfo order by ProjectID";
inline constexpr const char *ProjectTable = "select * from ProjectInfo order by ProjectID";
inline constexpr const char *MaxProjectID = "select max(ProjectID) as ProjectID from ProjectInfo";
// key, code, name, place
inline constexpr const char *InsertProject
    = "insert into ProjectInfo(ProjectID, ProjectNo, ProjectName, ProjectPlace) "
      "values(?, ?, ?, ?)";
// code, name, place, key
inline constexpr const char *UpdateProject
    = "update ProjectInfo set ProjectNo = ?, ProjectName = ?, ProjectPlace = ? where ProjectID = ?";
// key; always followed by DeleteProjectRecords in the same transaction
inline constexpr const char *DeleteProject = "delete from ProjectInfo where ProjectID = ?";
inline constexpr const char *DeleteProjectRecords = "delete from WeatherRecord where ProjectID = ?";
// key; any row means the project exists
inline constexpr const char *ProjectExists = "select 1 from ProjectInfo where ProjectID = ?";
// trimmed name; any row means the name exists
inline constexpr const char *ProjectNameExists = "select 1 from ProjectInfo where ProjectName = ?";
// key
inline constexpr const char *ProjectRow = "select * from ProjectInfo where ProjectID = ?";
inline constexpr const char *AllProjects = "select * from ProjectInfo";

// ---- weather records -----------------------------------------------------------------------

// date text, project key: does the day have a row
inline constexpr const char *DayRecord
    = "select * from WeatherRecord where date(WeatherDate) = ? and ProjectID = ?";
inline constexpr const char *MaxWeatherID = "select max(WeatherID) as WeatherID from WeatherRecord";
// Am, Pm, date text, project key
inline constexpr const char *UpdateDay
    = "update WeatherRecord set Am = ?, Pm = ? where date(WeatherDate) = ? and ProjectID = ?";
// key, project key, date text, Am, Pm
inline constexpr const char *InsertRecord
    = "insert into WeatherRecord(WeatherID, ProjectID, WeatherDate, Am, Pm) values(?, ?, ?, ?, ?)";
// project key
inline constexpr const char *ProjectRecords = "select * from WeatherRecord where ProjectID = ?";
inline constexpr const char *AllRecords = "select * from WeatherRecord";

// Records of one month: four-digit year, two-digit month, project key.
inline constexpr const char *MonthRecords
    = "select WeatherRecord.*, substr(date(WeatherDate), 9, 2) as WeatherDay from WeatherRecord "
      "where substr(date(WeatherDate), 1, 4) = ? and substr(date(WeatherDate), 6, 2) = ? "
      "and ProjectID = ?";
// Morning and afternoon counts per month: project key, weather code, four-digit year.
inline constexpr const char *MorningCounts
    = "select WeatherMonth, count(1) as SL from (select substr(date(WeatherDate), 6, 2) as "
      "WeatherMonth, substr(date(WeatherDate), 1, 4) as WeatherYear from WeatherRecord where "
      "ProjectID = ? and Am = ? and WeatherYear = ?) group by WeatherMonth";
inline constexpr const char *AfternoonCounts
    = "select WeatherMonth, count(1) as SL from (select substr(date(WeatherDate), 6, 2) as "
      "WeatherMonth, substr(date(WeatherDate), 1, 4) as WeatherYear from WeatherRecord where "
      "ProjectID = ? and Pm = ? and WeatherYear = ?) group by WeatherMonth";
// All records of a year for printing: project key, four-digit year.
inline constexpr const char *YearRecords
    = "select WeatherRecord.*, substr(date(WeatherDate), 1, 4) as WeatherYear, "
      "substr(date(WeatherDate), 6, 2) as WeatherMonth,substr(date(WeatherDate), "
      "length(date(WeatherDate)) - 1, 2) as WeatherDay from WeatherRecord where ProjectID = ? "
      "and substr(date(WeatherDate), 1, 4) = ?";

// ---- the same reads in the form the day index serves ---------------------------------------
//
// date() gives either NULL or a fixed ten-character yyyy-MM-dd text, so "the year is Y" is the
// text range [Y-00-00, Y-99-99] and "the month is Y-M" the range [Y-M-00, Y-M-99]: the rows are
// those of the statements above, found through WeatherRecord_Project_Day instead of a scan of
// the project's every day.

// project key, first and last day text of the range
inline constexpr const char *MonthRecordsByDay
    = "select WeatherRecord.*, substr(date(WeatherDate), 9, 2) as WeatherDay from WeatherRecord "
      "where ProjectID = ? and date(WeatherDate) >= ? and date(WeatherDate) <= ?";
// The twelve count statements in one: per month, the morning counts of codes 0 ... 5, then the
// afternoon counts. Project key, first and last day text of the year.
inline constexpr const char *YearCountsByDay
    = "select substr(date(WeatherDate), 6, 2) as WeatherMonth, "
      "total(Am = 0), total(Am = 1), total(Am = 2), total(Am = 3), total(Am = 4), total(Am = 5), "
      "total(Pm = 0), total(Pm = 1), total(Pm = 2), total(Pm = 3), total(Pm = 4), total(Pm = 5) "
      "from WeatherRecord where ProjectID = ? and date(WeatherDate) >= ? and "
      "date(WeatherDate) <= ? group by WeatherMonth";
// project key, first and last day text of the year
inline constexpr const char *YearRecordsByDay
    = "select WeatherRecord.*, substr(date(WeatherDate), 1, 4) as WeatherYear, "
      "substr(date(WeatherDate), 6, 2) as WeatherMonth, substr(date(WeatherDate), 9, 2) as "
      "WeatherDay from WeatherRecord where ProjectID = ? and date(WeatherDate) >= ? and "
      "date(WeatherDate) <= ?";

// ---- backups ----------------------------------------------------------------------------

inline constexpr const char *CountProjects = "select count(*) from ProjectInfo";
inline constexpr const char *CountRecords = "select count(*) from WeatherRecord";

// ---- schema upkeep -------------------------------------------------------------------------

inline constexpr const char *DayIndexName = "WeatherRecord_Project_Day";
inline constexpr const char *IndexExists
    = "select 1 from sqlite_master where type = 'index' and name = ?";
inline constexpr const char *CreateDayIndex
    = "create index if not exists WeatherRecord_Project_Day on WeatherRecord "
      "(ProjectID, date(WeatherDate), WeatherDate, Am, Pm)";
// Any statement that reads the file's header and schema: fails on a file that is no database.
inline constexpr const char *SchemaCheck = "select count(*) from sqlite_master";
// One row, "ok" for an undamaged file.
inline constexpr const char *QuickCheck = "pragma quick_check(1)";

// ---- one record per day --------------------------------------------------------------------

inline constexpr const char *OneRecordPerDayIndexName = "WeatherRecord_One_Per_Day";
inline constexpr const char *CreateOneRecordPerDay
    = "create unique index if not exists WeatherRecord_One_Per_Day on WeatherRecord "
      "(ProjectID, date(WeatherDate))";
// The day's records, oldest row first: date text, project key.
inline constexpr const char *DayRows = "select rowid, WeatherID from WeatherRecord where "
                                       "date(WeatherDate) = ? and ProjectID = ? order by rowid";
// date text, project key, the row that stays
inline constexpr const char *DeleteOtherDayRows
    = "delete from WeatherRecord where date(WeatherDate) = ? and ProjectID = ? and rowid <> ?";

// ---- transactions --------------------------------------------------------------------------

// The write lock from the start (see TWeatherTransaction).
inline constexpr const char *Begin = "BEGIN IMMEDIATE";
// A read of several statements that sees one moment of the log (a whole copy).
inline constexpr const char *BeginRead = "BEGIN";
inline constexpr const char *Commit = "COMMIT";
inline constexpr const char *Rollback = "ROLLBACK";

// ---- project files -------------------------------------------------------------------------
//
// Column lists come from the receiving database's schema (or the log's own), quoted; never
// from the file. %1 and %2 are filled in by the project-file code.

// name: the type of the schema object of that name (letter case ignored, as SQL names are)
inline constexpr const char *ObjectType
    = "select type from sqlite_master where name = ? collate nocase order by type = 'table' desc";
// table name: its columns in their order
inline constexpr const char *TableColumns = "select name from pragma_table_info(?)";
// table name: its hidden and generated columns, which pragma_table_info does not list
inline constexpr const char *HiddenColumns
    = "select name from pragma_table_xinfo(?) where hidden <> 0";
// A file opened to be read: no statement that writes, nothing in its schema with side effects.
inline constexpr const char *QueryOnly = "pragma query_only = on";
inline constexpr const char *UntrustedSchema = "pragma trusted_schema = off";
// %1: the columns of the file's first project row
inline constexpr const char *FileProject = "select %1 from ProjectInfo limit 1";
// %1: the stored date (or NULL), %2: the record columns; project key. Read in the table's own
// order: through the day index SQLite would sort the rows by their key.
inline constexpr const char *FileRecords
    = "select %1, %2 from WeatherRecord not indexed where ProjectID = ?";
inline constexpr const char *FileRecordsOrder = " order by WeatherID";
inline constexpr const char *DateOfRecord = "WeatherDate";
// %1: quoted table, %2: quoted columns, %3: one '?' per column
inline constexpr const char *InsertColumns = "insert into %1(%2) values(%3)";
// %1: quoted table
inline constexpr const char *InsertDefaults = "insert into %1 default values";

} // namespace WeatherSql

// ---- printing ------------------------------------------------------------------------------

namespace WeatherSql {

// The rows of the print statement (YearRecords) with only what the year sheet shows and counts:
// each row's day text (its year, month and day are the fixed places of the yyyy-MM-dd text)
// and its two codes, all read from the day index. Project key, first and last day text of the
// year.
inline constexpr const char *YearDayCodesByDay
    = "select date(WeatherDate) as DayText, Am, Pm from WeatherRecord where ProjectID = ? "
      "and date(WeatherDate) >= ? and date(WeatherDate) <= ?";

} // namespace WeatherSql
