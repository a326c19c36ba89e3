#pragma once

// The weather log the print tests share: project 7 with a leap year of chosen days, beside a
// record of another year and one of another project.

#include "WeatherTestSupport.h"

#include <QString>
#include <QVariant>

namespace printtest {

inline constexpr int Project = 7;
inline constexpr int OtherProject = 8;
inline constexpr int Year = 2016; // a leap year
inline constexpr int EmptyYear = 2017;
inline const QString ProjectName = QStringLiteral("测试工程 A1");

// Codes: 0 晴, 1 阴, 2 雨, 3 雪, 4 雾, 5 霾, -1 none.
inline void fill(const QString &path)
{
    weathertest::createDatabase(path);
    weathertest::Db db(path);
    db.project(OtherProject, QStringLiteral("隧道"));
    db.project(Project, ProjectName);
    int id = 1;
    auto day = [&](int project, const QString &date, const QVariant &am, const QVariant &pm) {
        db.record(id++, project, date, am, pm);
    };
    day(Project, QStringLiteral("2016-01-31"), 0, 2);
    day(Project, QStringLiteral("2016-02-29"), 4, 5);
    for (const char *d : {"2016-03-01", "2016-03-02", "2016-03-03"})
        day(Project, QString::fromLatin1(d), 0, 0);
    day(Project, QStringLiteral("2016-03-04"), 0, 2);
    day(Project, QStringLiteral("2016-03-10"), 0, -1); // morning only
    day(Project, QStringLiteral("2016-03-11"), -1, -1); // recorded without weather
    day(Project, QStringLiteral("2016-03-12"), -1, 1); // afternoon only
    day(Project, QStringLiteral("2016-05-05 08:00:00"), 1, 0); // stored with a time
    day(Project, QStringLiteral("2016-06-15"), 3, 3);
    day(Project, QStringLiteral("2016-06-15"), 0, 0); // a second row: counted, not shown
    day(Project, QStringLiteral("2016-07-01"), 2.5, QStringLiteral("x")); // no codes
    day(Project, QStringLiteral("2016-07-02"), QVariant(), 3); // NULL morning
    day(Project, QStringLiteral("2016-12-01"), 1, 3);
    day(Project, QStringLiteral("2016-12-31"), 2, 0);
    day(Project, QStringLiteral("2015-01-31"), 3, 3); // another year
    day(OtherProject, QStringLiteral("2016-01-30"), 5, 5); // another project
}

} // namespace printtest
