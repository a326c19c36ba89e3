// Imports one project file into a weather log in a process of its own and prints the outcome
// and the process's peak memory (VmHWM), so a test can measure what an import takes.
//   qyb_import_probe <log.db> <file.QYB>
// Prints "imported <records>", "refused <message>" or "failed <message>", then "peak-kb <n>".
#include "platform/core/Processes.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherProjectFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qyb_import_probe <log.db> <file.QYB>\n");
        return 2;
    }
    QString error;
    if (!ConnectSqliteFile(QStringLiteral("log"), args.at(1), &error)) {
        std::printf("failed %s\n", qUtf8Printable(error));
        return 1;
    }
    try {
        const TProjectFileContent content = ReadProjectFile(QStringLiteral("file"), args.at(2));
        const TImportOutcome outcome = ImportProjectFile(
            QSqlDatabase::database(QStringLiteral("log"), false), content, 0, false);
        std::printf("imported %d\n", outcome.recordCount);
    } catch (const TProjectFileRefused &e) {
        std::printf("refused %s\n", qUtf8Printable(e.message()));
    } catch (const AppError &e) {
        std::printf("failed %s\n", qUtf8Printable(e.message()));
    }
    std::printf("peak-kb %lld\n", static_cast<long long>(platform::peakResidentKilobytes()));
    QSqlDatabase::database(QStringLiteral("log"), false).close();
    return 0;
}
