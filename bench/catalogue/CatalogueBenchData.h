/*
 * Builds synthetic catalogue XML in memory and writes it to disk for the catalogue benchmarks.
 * itemXml renders one ViewItem element. catalogueXml wraps a run of consecutive indices in the
 * ToolsConfig, Settings and ViewItems skeleton, and writeFile stores the bytes. medianMs times a
 * callable repeatedly and keeps the middle value, so one slow round does not move the figure.
 */
#pragma once

// Catalogue files of the size a busy tool box reaches, shared by the catalogue benchmarks.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

namespace catbench {

constexpr int kDefaultItems = 2000;
constexpr int kUserItems = 200;

// Every placeholder number gets a single value, so %2 is 1000 + i everywhere and %5 fills both
// Text and the start of Description. For i = 7 this gives ItemID 1007, Version 1.7.0 and RunType
// 1.
inline QByteArray itemXml(int i, bool isUser)
{
    const QString text = QStringLiteral("工具%1").arg(i);
    // arg replaces the lowest-numbered placeholder still left, so the chain fills %1 to %4 in
    // order, and the two-argument arg fills %5 and %6 together.
    return QStringLiteral("<ViewItem><Index>%1</Index><ItemID>%2</ItemID><Version>1.%3.0</Version>"
                          "<FolderName>Tool%2</FolderName><ExeName>tool%2.exe</ExeName>"
                          "<RunType>%4</RunType><Text>%5</Text>"
                          "<Description>%5 &amp; 建筑施工计算工具 No. %1</Description>"
                          "<ExeFileName>System\\Tools\\Tool%2\\tool%2.exe</ExeFileName>"
                          "<ImageFileName>System\\Tools\\Tool%2\\tool%2.png</ImageFileName>"
                          "<IsUser>%6</IsUser><ItemType>0</ItemType></ViewItem>\n")
        .arg(i)
        .arg(1000 + i)
        .arg(i % 10)
        .arg(i % 2)
        .arg(text, isUser ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// Items take indices first to first + count - 1. The benches give the user file 2001..2200 after
// the defaults 1..2000, so no ItemID repeats across the two files.
inline QByteArray catalogueXml(int first, int count, bool isUser)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ToolsConfig>\n"
                     "<Settings><Columns>4</Columns></Settings>\n<ViewItems>\n";
    for (int i = first; i < first + count; ++i)
        xml += itemXml(i, isUser);
    xml += "</ViewItems>\n</ToolsConfig>\n";
    return xml;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Median wall time in milliseconds of `rounds` runs.
template<typename F> double medianMs(int rounds, F run)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // rounds must be at least one. An odd count gives the true median; an even count gives the
    // upper of the two middle values.
    return times[times.size() / 2];
}

} // namespace catbench
