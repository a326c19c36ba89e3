// Weather project files: importing a project of ten years as a new project (reading and
// checking the file included) against a raw bulk insert of the same rows in one transaction,
// through the same libsqlite3, into copies of the same weather database.
//
//   bench_projectfile [--days N] [--projects N] [--runs N]
// Defaults: a file of 3,650 records into a database of 20 projects of 3,650 records each.

#include "ImportBench.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int days = 3650, projects = 20, runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--days"))
            days = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--projects"))
            projects = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    const TImportFigures f = MeasureProjectFileImport("bench_projectfile", days, projects, runs);
    const double import = TImportFigures::median(f.importMs), raw = TImportFigures::median(f.rawMs);
    const double importBest = TImportFigures::best(f.importMs);
    const double rawBest = TImportFigures::best(f.rawMs);
    std::printf("bench_projectfile: import of %d records as a new project into %d x %d records, "
                "%d runs (median, best)\n",
                days, projects, days, runs);
    std::printf("  import (read and check the file, insert in one transaction): %8.2f ms %8.2f ms "
                "(reading %.2f ms)\n",
                import, importBest, TImportFigures::median(f.readMs));
    std::printf("  raw bulk insert of the same rows in one transaction:        %8.2f ms %8.2f ms\n",
                raw, rawBest);
    std::printf("  ratio: %.2f median, %.2f best (target at most 1.5)\n", import / raw,
                importBest / rawBest);
    return 0;
}
