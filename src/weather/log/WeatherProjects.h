#pragma once

// Projects of the weather database as the project windows edit them. Texts are stored exactly
// as given (bound values); keys come from NextProjectID right before each insert.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One row of the project list, every cell as text; `id` is empty for a row not saved yet.
struct TProjectRow
{
    QString id;
    QString no;
    QString name;
    QString place;

    // Code, name and place all empty or only spaces.
    bool isBlank() const;
    // The key in `id`; 0 when it is empty or no number.
    int key() const;
};

// Every project in key order.
QList<TProjectRow> ReadProjectTable(const QSqlDatabase &db);

// Whether a project is stored under exactly this name, by the column's own comparison (case
// and spaces count).
bool ProjectNameExists(const QSqlDatabase &db, const QString &name);

// Inserts a project under the next key and returns the key; the key is read and used inside one
// transaction.
int InsertProject(const QSqlDatabase &db, const QString &no, const QString &name,
                  const QString &place);
void UpdateProject(const QSqlDatabase &db, int key, const QString &no, const QString &name,
                   const QString &place);

// Inserts a project under the next key unless a project of exactly this name exists (the
// ProjectNameExists comparison), both in one transaction. Returns the key, or 0 when the name
// was taken.
int InsertProjectUnlessNamed(const QSqlDatabase &db, const QString &no, const QString &name,
                             const QString &place);

// Saves the rows of the project list the user changed, in one transaction: a row without a key
// is inserted under the next key; a row whose code, name or place differs from the row of the
// same key in `loaded` (the list as read) is updated. Every other row is not written, so what
// another window or program changed in it stays. Returns the keys given to the inserted rows,
// in their order; the rows must already have passed ProjectListProblem. Raises TProjectGone,
// saving nothing, when a changed row's project was deleted meanwhile.
QList<int> SaveChangedProjects(const QSqlDatabase &db, const QList<TProjectRow> &rows,
                               const QList<TProjectRow> &loaded);

// Deletes the project and all its weather records in one transaction: both go or neither, so
// no record is left behind for the next project that takes the same key.
void DeleteProjectWithRecords(const QSqlDatabase &db, int key);

// Checks a list before it is saved: a blank last row is left out; every other row needs a name
// and a place, and no two trimmed names may be equal ignoring case. Returns the warning of the
// first failure, or empty text. `seenNames` receives the trimmed names checked so far.
QString ProjectListProblem(const QList<TProjectRow> &rows, QStringList *seenNames = nullptr);
