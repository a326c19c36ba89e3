/*
 * Copies the weather log in use, from the command line, to a server or to a new SQLite file. The
 * source is the configured server, or the program's SQLite file when no server is set. The command
 * refuses an empty target and a target that is the server in use. It opens both ends under two
 * fixed connection names, runs CopyWeatherLog without replace, and reports on `out` or `err`.
 * Every exit path closes and removes both connections through closeAll.
 */
#include "weather/log/WeatherLogCommand.h"

#include "core/ProgramFiles.h"
#include "platform/core/AppError.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherLogCopy.h"
#include "weather/log/WeatherServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>

namespace {

const QString kFrom = QStringLiteral("copy-from");
const QString kTo = QStringLiteral("copy-to");

// This works for names that were never added, because contains is checked before closing.
// removeDatabase drops each name, so a later call can add the connection again.
void closeAll()
{
    for (const QString &name : {kFrom, kTo}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

int CopyWeatherLogCommand(const QString &target, QTextStream &out, QTextStream &err)
{
    const QString server = WeatherServerSetting();
    const QString source
        = server.isEmpty() ? ProgramPath(QStringLiteral("System/Weather/Qyb.db")) : server;
    // IsWeatherServerAddress decides whether the target is an address or a file path. targetName
    // is what the messages show: the trimmed address, or the absolute path with native separators.
    const bool toServer = IsWeatherServerAddress(target);
    const QString targetName
        = toServer ? target.trimmed() : QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    auto fail = [&](const QString &reason) {
        closeAll();
        err << QStringLiteral("晴雨表没有复制：%1\n").arg(reason);
        err.flush();
        return 1;
    };
    if (target.trimmed().isEmpty())
        return fail(QStringLiteral("没有给出目标（postgresql://用户@服务器:端口/数据库 或新的 SQLite 文件）"));
    if (!server.isEmpty() && toServer) {
        TWeatherServerAddress a, b;
        // parse returning empty text means it succeeded. Comparing the re-rendered forms makes two
        // spellings that toString renders alike count as the same server. A parse failure on
        // either side skips this check.
        if (a.parse(server).isEmpty() && b.parse(target).isEmpty() && a.toString() == b.toString())
            return fail(QStringLiteral("目标就是正在使用的晴雨表服务器"));
    }
    QString reason;
    const bool opened = server.isEmpty() ? ConnectSqliteFile(kFrom, source, &reason)
                                         : ConnectWeatherServer(kFrom, server, &reason);
    if (!opened)
        return fail(QStringLiteral("%1 无法打开：%2").arg(source, reason));
    // A file target is made from the template by CreateSqliteLog, which refuses a file that
    // already exists, so the copy never writes into an existing file.
    const bool made = toServer ? ConnectWeatherServer(kTo, target, &reason)
                               : CreateSqliteLog(kTo, target, &reason);
    if (!made)
        return fail(QStringLiteral("%1 无法打开：%2").arg(targetName, reason));
    TLogCopyCounts counts;
    try {
        counts = CopyWeatherLog(QSqlDatabase::database(kFrom, false),
                                QSqlDatabase::database(kTo, false), false);
    } catch (const AppError &e) {
        // A server target is left as CopyWeatherLog left it. Only a file made by this command is
        // deleted, and its connection is closed before the removal.
        if (!toServer) {
            // The new file holds nothing of the log: it goes again.
            closeAll();
            QFile::remove(target);
        }
        return fail(e.message());
    }
    closeAll();
    out << QStringLiteral("已复制 %1 个项目、%2 条天气记录：%3 → %4\n")
               .arg(counts.projects)
               .arg(counts.records)
               .arg(source, targetName);
    out.flush();
    return 0;
}
