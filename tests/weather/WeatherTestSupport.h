#pragma once

// Weather databases for tests: made from the shipped schema in a temporary folder, filled with
// plain statements, and read back with the sqlite3 program as an independent reader.

#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QUuid>
#include <QVariantList>

namespace weathertest {

// The schema's statements, comments dropped.
inline QStringList schemaStatements()
{
    QFile file(TVN_SCHEMA_SQL);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(TVN_SCHEMA_SQL));
    QString text;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            text += line + u'\n';
    }
    QStringList statements;
    for (const QString &s : text.split(u';')) {
        if (!s.trimmed().isEmpty())
            statements << s.trimmed();
    }
    return statements;
}

// A connection of its own to `path`, removed when the object goes.
class Db
{
public:
    explicit Db(const QString &path)
        : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Db()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        if (!q.prepare(sql))
            qFatal("prepare %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("exec %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    void project(int id, const QString &name, const QString &no = {},
                 const QString &place = QStringLiteral("工地"))
    {
        exec(QStringLiteral("insert into ProjectInfo values(?, ?, ?, ?)"), {id, no, name, place});
    }
    // `date` is stored as given: a text, a number, or NULL.
    void record(int id, int project, const QVariant &date, const QVariant &am, const QVariant &pm)
    {
        exec(QStringLiteral("insert into WeatherRecord values(?, ?, ?, ?, ?)"),
             {id, project, date, am, pm});
    }

private:
    QString m_name;
};

// A new database file from the schema.
inline void createDatabase(const QString &path, bool withIndex = true)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Db db(path);
    for (const QString &s : schemaStatements()) {
        if (!withIndex && s.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
            continue;
        db.exec(s);
    }
}

// What the sqlite3 program prints for the statement (empty when the program is missing).
inline QString sqlite3Output(const QString &path, const QString &sql)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty())
        return {};
    QProcess p;
    p.start(program, {QStringLiteral("-batch"), path, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline bool haveSqlite3()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

} // namespace weathertest
