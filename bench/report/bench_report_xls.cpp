// Writing the 33 x 44 sample sheet (400 merged ranges) to .xls, against LibreOffice headless
// converting the same cells from CSV to .xls in the same run.
//   bench_report_xls [--keep DIR]   (DIR receives sample.xls, sample.xlsx and sample.csv)

#include "SampleSheet.h"

#include "report/CellControl.h"
#include "report/XlsWriter.h"
#include "report/XlsxWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes the vector by value so that sorting leaves the caller's copy alone. v must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes one line per sheet row from index 1, with fields separated by commas. A field holding a
// comma or a quote is wrapped in quotes with its quotes doubled, so a"b,c becomes "a""b,c".
QString csvOf(const SheetModel &m)
{
    QString out;
    for (int r = 1; r < m.rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c < m.columnCount(); ++c) {
            QString t = SheetModel::displayText(m.cell(c, r));
            if (t.contains(u',') || t.contains(u'"'))
                t = u'"' + t.replace(u'"', QStringLiteral("\"\"")) + u'"';
            fields << t;
        }
        out += fields.join(u',') + u'\n';
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString keep;
    const QStringList args = app.arguments();
    const qsizetype k = args.indexOf(QStringLiteral("--keep"));
    // --keep counts only when a directory name follows it.
    if (k >= 0 && k + 1 < args.size())
        keep = args[k + 1];

    TCellControl control;
    sample::build(control);
    const SheetModel &model = control.model();
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("sample.xls"));

    // Ours: median of 50 whole writes (build records, container, save).
    std::vector<double> ours;
    // Every round writes the whole file again to the same path, so the time includes saving it to
    // disk.
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        XlsWriter::write(model, xls);
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    const double oursMs = median(ours);
    std::printf("bench_report_xls: our .xls writer, 33 x 44 sheet, %lld merged ranges: %.3f ms "
                "(median of 50)\n",
                static_cast<long long>(model.mergedRanges().size()), oursMs);
    // This times only the in-memory build. An empty image is treated as failure and ends the run
    // with 1.
    std::vector<double> build;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray image = XlsWriter::fileImage(model);
        build.push_back(t.nsecsElapsed() / 1e6);
        if (image.isEmpty())
            return 1;
    }
    // "The rest" is the difference between two separate medians; it is not timed on its own.
    std::printf("bench_report_xls: of which building the file in memory: %.3f ms; the rest is "
                "QSaveFile writing and syncing it\n",
                median(build));

    const QString csv = dir.filePath(QStringLiteral("cells.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        // The CSV is UTF-8, the same cells as the .xls, for LibreOffice to convert.
        f.write(csvOf(model).toUtf8());
    }
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first; the
        // same holds for the CSV below.
        QFile::remove(keep + QStringLiteral("/sample.xls"));
        QFile::copy(xls, keep + QStringLiteral("/sample.xls"));
        // The .xlsx is written only for the kept directory and is never timed.
        XlsxWriter::write(model, keep + QStringLiteral("/sample.xlsx"));
        QFile::remove(keep + QStringLiteral("/sample.csv"));
        QFile::copy(csv, keep + QStringLiteral("/sample.csv"));
    }

    // soffice is tried first; libreoffice is the fallback name.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty()) {
        std::printf("bench_report_xls: LibreOffice not found, baseline skipped\n");
        return 0;
    }
    // The profile lives in the temporary directory, so the runs use a fresh profile of their own
    // rather than the user's. -env:UserInstallation takes a URL, hence fromLocalFile.
    const QString profile
        = QUrl::fromLocalFile(dir.filePath(QStringLiteral("lo-profile"))).toString();
    auto convert = [&]() {
        QProcess p;
        p.setProgram(office);
        p.setArguments({QStringLiteral("-env:UserInstallation=") + profile,
                        QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
                        QStringLiteral("--convert-to"), QStringLiteral("xls"),
                        QStringLiteral("--outdir"), dir.filePath(QStringLiteral("lo")), csv});
        QElapsedTimer t;
        t.start();
        p.start();
        // Each conversion may take up to 180 seconds.
        p.waitForFinished(180000);
        const double ms = t.nsecsElapsed() / 1e6;
        // A run counts only with a normal exit, exit code 0 and the output present. LibreOffice
        // names the output after the input, so cells.csv becomes lo/cells.xls.
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            && QFile::exists(dir.filePath(QStringLiteral("lo/cells.xls")));
        // The time runs from start to finish, so it includes starting LibreOffice.
        return ok ? ms : -1.0;
    };
    if (convert() < 0) { // first run creates the profile; not measured
        std::printf("bench_report_xls: LibreOffice failed to convert, baseline skipped\n");
        return 0;
    }
    std::vector<double> theirs;
    // Three timed runs, so the median is the middle one.
    for (int i = 0; i < 3; ++i)
        theirs.push_back(convert());
    const double theirsMs = median(theirs);
    // The target of 0.01 means ours must take at most a hundredth of LibreOffice's time. For
    // example, 2 ms against 400 ms gives 0.005, which is met.
    const double ratio = oursMs / theirsMs;
    std::printf("bench_report_xls: LibreOffice headless CSV -> .xls, same cells: %.1f ms (median "
                "of 3, after a warm-up run)\n",
                theirsMs);
    std::printf("bench_report_xls: ratio %.5f (target <= 0.01): %s\n", ratio,
                ratio <= 0.01 ? "met" : "NOT met");
    // Returns 0 whether or not the target is met, and also when the baseline is skipped.
    return 0;
}
