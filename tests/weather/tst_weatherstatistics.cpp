// Year statistics: half-day counts per month and year, and the column fitting rule.
#include "WeatherTestSupport.h"

#include "weather/log/ColumnFit.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherReader.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using weathertest::Db;

namespace {

// Every data row of counts() opens this connection name and then closes and removes it at the end,
// so the next row can open it again on a fresh file.
const QString kConnection = QStringLiteral("statistics-under-test");

// A record for one project and day, with a morning and an afternoon code; a code of -1 adds
// nothing to any count, as the "-1/-1" row expects.
struct Rec
{
    int project;
    QDate day;
    int am;
    int pm;
};

// (month, code, days) triples that are not 0; everything else must be 0.
struct Count
{
    // Rows 1 to 12 are the months and row 13 is the year total; code is a column from 0 to 5.
    int row;
    int code;
    double days;
};

} // namespace

Q_DECLARE_METATYPE(QList<Rec>)
Q_DECLARE_METATYPE(QList<Count>)

class TestWeatherStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void counts_data();
    void counts();
    void fitColumns_data();
    void fitColumns();

private:
    QTemporaryDir m_dir;
    // Counts the files made so far, so each data row writes to its own s1.db, s2.db and so on, and
    // no records carry over between rows.
    int m_files = 0;
};

void TestWeatherStatistics::counts_data()
{
    QTest::addColumn<QList<Rec>>("records");
    QTest::addColumn<QList<Count>>("expected");
    const int sunny = 0, rain = 2, snow = 3, haze = 5;
    // Each half-day adds 0.5. Three sunny/sunny days give 3.0 and the sunny/rain day adds 0.5, so
    // sunny is 3.5 and rain is 0.5, both in March (row 3) and in the total (row 13).
    QTest::newRow("3 days 晴/晴 and 1 day 晴/雨 in March")
        << QList<Rec> {{1, {2014, 3, 3}, sunny, sunny},
                       {1, {2014, 3, 4}, sunny, sunny},
                       {1, {2014, 3, 5}, sunny, sunny},
                       {1, {2014, 3, 6}, sunny, rain}}
        << QList<Count> {{3, sunny, 3.5}, {13, sunny, 3.5}, {3, rain, 0.5}, {13, rain, 0.5}};
    QTest::newRow("-1/-1 counts nowhere")
        << QList<Rec> {{1, {2014, 3, 3}, -1, -1}} << QList<Count> {};
    QTest::newRow("other years and projects are left out")
        << QList<Rec> {{1, {2014, 3, 3}, snow, snow},
                       {1, {2013, 3, 3}, sunny, sunny},
                       {1, {2015, 1, 1}, sunny, sunny},
                       {2, {2014, 3, 4}, sunny, sunny}}
        << QList<Count> {{3, snow, 1.0}, {13, snow, 1.0}};
    QTest::newRow("project with no records")
        << QList<Rec> {{2, {2014, 5, 5}, rain, rain}} << QList<Count> {};
    // The first and last days of the year are still counted: 0.5 in January, 1.0 in June and 0.5
    // in December add up to 2.0 in row 13.
    QTest::newRow("year total sums the months")
        << QList<Rec> {{1, {2014, 1, 1}, haze, -1},
                       {1, {2014, 6, 30}, haze, haze},
                       {1, {2014, 12, 31}, -1, haze}}
        << QList<Count> {{1, haze, 0.5}, {6, haze, 1.0}, {12, haze, 0.5}, {13, haze, 2.0}};
}

void TestWeatherStatistics::counts()
{
    QFETCH(QList<Rec>, records);
    QFETCH(QList<Count>, expected);
    const QString path = m_dir.filePath(QStringLiteral("s%1.db").arg(++m_files));
    weathertest::createDatabase(path);
    {
        Db raw(path);
        raw.project(1, QStringLiteral("甲"));
        raw.project(2, QStringLiteral("乙"));
        // Ids start at 1 in each new file, so they stay unique within it.
        int id = 1;
        for (const Rec &r : records)
            raw.record(id++, r.project, WeatherDateText(r.day), r.am, r.pm);
    }
    QVERIFY(ConnectSqliteFile(kConnection, path));
    const TWeatherCounts counts = TWeatherReader(kConnection).yearCounts(1, 2014);
    // All 13 rows and 6 codes are checked, and any cell missing from expected must be 0. The exact
    // == is sound because sums of halves are exact in a double.
    for (int row = 1; row <= 13; ++row) {
        for (int code = 0; code < 6; ++code) {
            double days = 0;
            for (const Count &c : expected) {
                if (c.row == row && c.code == code)
                    days = c.days;
            }
            QVERIFY2(counts.at(row, code) == days,
                     qPrintable(QStringLiteral("row %1 code %2: %3 instead of %4")
                                    .arg(row)
                                    .arg(code)
                                    .arg(counts.at(row, code))
                                    .arg(days)));
        }
    }
    {
        // The handle is dropped at the end of this block, before removeDatabase. Qt warns when a
        // connection that is still in use is removed.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

void TestWeatherStatistics::fitColumns_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("fitted");
    // Thirteen columns of 72 add up to 936.
    const QList<int> thirteen(13, 72);
    // A4 landscape at 96 dpi (1123) less two 10 mm margins (38 each) and column 1 (160):
    // x = 887 / (936 + 316) = 0.7085, 0.7085 * 72 = 51.01.
    QTest::newRow("statistics table on A4 landscape") << thirteen << 887 << QList<int>(13, 51);
    // available equals the sum plus the 316 passed to FitColumnWidths, so the factor is exactly 1.
    QTest::newRow("x is 1: unchanged") << thirteen << 936 + 316 << thirteen;
    // int(0.999 * 515) = 514, and x = 514 / 515 ≈ 0.99806. Then 100 * x = 99.8 becomes 99 and 99 *
    // x = 98.8 becomes 98, because the integer part is kept.
    QTest::newRow("integer part, not rounded")
        << QList<int> {100, 99} << int(0.999 * (199 + 316)) << QList<int> {99, 98};
    // available = 2 * 426 = 852, so x = 2, and 50 and 60 become 100 and 120.
    QTest::newRow("wider paper widens")
        << QList<int> {50, 60} << 2 * (110 + 316) << QList<int> {100, 120};
}

void TestWeatherStatistics::fitColumns()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(QList<int>, fitted);
    QCOMPARE(FitColumnWidths(widths, available, 316), fitted);
}

QTEST_GUILESS_MAIN(TestWeatherStatistics)
#include "tst_weatherstatistics.moc"
