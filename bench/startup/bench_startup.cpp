// Starts Tvn and a bare Qt window alternately as child processes; each prints
// "first-paint <VmHWM kB>" at its first painting and ends. Reports the median time from
// process start to that line and the median peak memory, and the ratios Tvn / bare.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = -1;
    qint64 peakKb = -1;
};

Sample runOnce(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TVN_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardOutput);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Sample sample;
    QByteArray out;
    while (clock.elapsed() < 30000) {
        if (!process.waitForReadyRead(30000))
            break;
        out += process.readAllStandardOutput();
        const int at = out.indexOf("first-paint ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            sample.ms = double(clock.nsecsElapsed()) / 1e6;
            sample.peakKb = out.mid(at + 12, out.indexOf('\n', at) - at - 12).trimmed().toLongLong();
            break;
        }
    }
    process.waitForFinished(5000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return sample;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = qMax(3, qEnvironmentVariableIntValue("BENCH_STARTUP_RUNS") ?: 9);
    const QString tvn = QStringLiteral(TVN_PROGRAM);
    const QString bare = QStringLiteral(BARE_PROGRAM);

    // One warm-up of each so both find the libraries and fonts in the page cache.
    runOnce(bare);
    runOnce(tvn);

    std::vector<double> tvnMs, bareMs, textMs;
    std::vector<qint64> tvnKb, bareKb, textKb;
    for (int i = 0; i < runs; ++i) {
        const Sample b = runOnce(bare);
        const Sample t = runOnce(tvn);
        const Sample c = runOnce(bare, {QStringLiteral("captions")});
        if (b.ms < 0 || t.ms < 0 || c.ms < 0) {
            std::fprintf(stderr, "a program did not report its first painting\n");
            return 1;
        }
        bareMs.push_back(b.ms);
        tvnMs.push_back(t.ms);
        bareKb.push_back(b.peakKb);
        tvnKb.push_back(t.peakKb);
        textMs.push_back(c.ms);
        textKb.push_back(c.peakKb);
    }
    const double tm = median(tvnMs), bm = median(bareMs);
    const qint64 tk = median(tvnKb), bk = median(bareKb);
    std::printf("start to first painted window (median of %d): Tvn %.1f ms, bare window %.1f ms, "
                "ratio %.2f (target <= 1.30)\n",
                runs, tm, bm, tm / bm);
    std::printf("peak resident memory at first painting (median): Tvn %lld kB, bare window %lld kB, "
                "ratio %.2f (target <= 1.50)\n",
                static_cast<long long>(tk), static_cast<long long>(bk), double(tk) / double(bk));
    // For reading the figures: the bare window with only the main window's Chinese captions.
    std::printf("reference, bare window with the Chinese captions only: %.1f ms (%.2f x bare), "
                "%lld kB (%.2f x bare)\n",
                median(textMs), median(textMs) / bm, static_cast<long long>(median(textKb)),
                double(median(textKb)) / double(bk));
    // The window with its tool tiles against the bare window that draws the same captions.
    std::printf("Tvn against the bare window with the same captions: time ratio %.2f "
                "(target <= 1.15), memory ratio %.2f\n",
                tm / median(textMs), double(tk) / double(median(textKb)));
    return 0;
}
