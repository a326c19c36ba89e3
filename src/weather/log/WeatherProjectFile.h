#pragma once

// Weather project files (.Qyb): one project and its weather records in an SQLite file made from
// the template database. Logic only: outcomes are returned or raised, never shown.
//
// A project file comes from outside: it is opened read-only, checked before anything is read
// from it, and its content only ever travels as bound values. Column names in the statements
// come from the receiving database's own schema, never from the file.

#include "platform/core/AppError.h"
#include "weather/log/WeatherStore.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <limits>

// The name an export writes to: a name without ".QYB" (in any letter case) anywhere in it gets
// ".QYB" appended.
QString ProjectFileName(const QString &chosenName);

enum class TExportResult {
    Done,
    TemplateMissing, // the template database does not exist
    CopyFailed, // the file could not be made from the template or written at its place
    ConnectFailed, // the copy of the template is no database
};

// Writes the project `projectId` of `db` (its ProjectInfo row and its WeatherRecord rows, keys
// unchanged; none for a key without a project) into a copy of `templatePath`, copied column by
// column by name, and puts that copy at `target`, replacing what is there. The file is built
// beside and moved into place whole: a failure leaves `target` as it was. The copy is worked on
// through the connection `fileConnection`, closed again at the end. Raises AppError when a
// statement fails; `*detail` (when given) gets the reason of a CopyFailed or ConnectFailed.
TExportResult ExportProjectFile(const QSqlDatabase &db, const QString &fileConnection,
                                int projectId, const QString &templatePath, const QString &target,
                                QString *detail = nullptr);

// A file that cannot be imported: not an SQLite database, damaged, or without the tables and
// columns a project file has. Nothing has been changed when it is raised.
class TProjectFileRefused : public AppError
{
public:
    using AppError::AppError;
};

// TSqlValue (WeatherStore.h): one SQLite value exactly as stored.

// Rows read from a table: the column names and the values row after row, packed (a type byte,
// then eight bytes of number or a length and the text) in blocks of 1 MB, so that a million
// days stay small and growing never copies them.
struct TSqlRows
{
    QStringList columns;

    qsizetype rowCount() const { return m_rowStarts.size(); }
    // Bytes the packed values take.
    qsizetype packedSize() const { return m_packedSize; }
    TSqlValue at(qsizetype row, qsizetype column) const;
    // The row's values in column order, not copied: a text or blob value's bytes point into
    // the rows, valid while they live unchanged.
    QVarLengthArray<TSqlValue, 8> rowView(qsizetype row) const;
    // A new row of the statement's values in columns `from` ... `to` - 1, written straight
    // from the statement. False, and nothing added, when a text or blob is longer than
    // `maxValueBytes` (SQLite reads a stored value whole whatever its length limit says).
    bool appendRow(const TWeatherStatement &statement, int from, int to,
                   qsizetype maxValueBytes = std::numeric_limits<qsizetype>::max());

private:
    // Starts a new row in a block with room for its `rowBytes`: a row takes at most one block.
    void beginRow(qsizetype rowBytes);

    QList<QByteArray> m_blocks;
    // Per row: its block in the high 32 bits, its offset there in the low ones.
    QList<quint64> m_rowStarts;
    qsizetype m_packedSize = 0;
};

// What a project file may hold at most: more is refused before it takes the machine's memory.
inline constexpr qsizetype ProjectFileMaxRecords = 1000000; // about 2,700 years of days
inline constexpr int ProjectFileMaxValueBytes = 100000; // one text or blob
inline constexpr qsizetype ProjectFileMaxRecordBytes = 48 * 1024 * 1024; // all records together

// What an import takes from a project file.
struct TProjectFileContent
{
    // The file has a ProjectInfo row; without one there is nothing to import.
    bool hasProject = false;
    // The file's project key (its first ProjectInfo row's ProjectID; 0 without a row) and its
    // trimmed name.
    int projectID = 0;
    QString projectName;
    // The first ProjectInfo row, as the file has it.
    TSqlRows project;
    // The weather rows of that project in the order of their keys, one per day: of rows for the
    // same day only the first is kept.
    TSqlRows records;
    // Rows left out because their day was already there.
    int duplicateDays = 0;
};

// Opens `path` read-only through the connection `fileConnection`, checks that it is a project
// file, reads what an import takes and closes the connection again. Raises TProjectFileRefused,
// naming the reason, for a file that is not one (a project row without a name included), for
// tables with hidden or generated columns, and for a file over the limits above. Only the
// columns of the weather log's own schema are read.
TProjectFileContent ReadProjectFile(const QString &fileConnection, const QString &path);

struct TImportOutcome
{
    bool imported = false; // false: the file had no project; nothing changed
    int projectID = 0; // the project's key in the database
    int firstWeatherID = 0; // the key of the first imported record (0 without records)
    int recordCount = 0;
};

// Puts the file's project into `db` in one transaction: all of it lands or nothing does.
// With `overwrite`, the project `existingID` and its records are deleted first and the file's
// project takes its key when the file's key is the same, else NextProjectID. Without
// `overwrite` (a project not in the database yet) the project gets NextProjectID. Records get
// keys counting up from NextWeatherID and point at the project; every other column is copied
// by name (letter case ignored), columns the database lacks are dropped, columns the file
// lacks stay NULL. Raises AppError when a statement fails; the database is then as before.
TImportOutcome ImportProjectFile(const QSqlDatabase &db, const TProjectFileContent &file,
                                 int existingID, bool overwrite);
