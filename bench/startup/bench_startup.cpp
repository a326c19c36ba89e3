// Starts Tvn and a bare Qt window alternately as child processes; each prints
// "first-paint <VmHWM kB>" at its first painting and ends. Reports the median time from
// process start to that line and the median peak memory, and the ratios Tvn / bare. Then Tvn
// alone with a remembered automatic login against a refused, a silent and a dripping service.
#include "FaultServer.h"
#include "core/CoreCommon.h"
#include "online/service/UserLogin.h"
#include "platform/core/RegistryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = -1;
    qint64 peakKb = -1;
};

// Where the child processes keep their installation store; empty: the user's own.
QString g_configHome;

Sample runOnce(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!g_configHome.isEmpty())
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), g_configHome);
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

// The median of each round's own ratio: every round starts the programs one after the other,
// so a slow spell of the machine weighs on both sides of a ratio alike.
double medianOfRoundRatios(const std::vector<double> &numerators,
                           const std::vector<double> &denominators)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < numerators.size(); ++i)
        ratios.push_back(numerators[i] / denominators[i]);
    return median(ratios);
}

// A misbehaving login service on its own thread: the bench's own thread blocks on the child.
class ServiceThread : public QThread
{
public:
    explicit ServiceThread(faults::Fault AFault)
        : m_fault(AFault)
    {
    }
    quint16 port() const { return m_port; }

protected:
    void run() override
    {
        faults::FaultServer server;
        server.set("/Data/fmHandler.ashx", m_fault);
        m_port = server.port();
        m_ready.release();
        exec();
    }

public:
    void startAndWait()
    {
        start();
        m_ready.acquire();
    }

private:
    faults::Fault m_fault;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

// First paint of Tvn with a remembered automatic login, against a service that refuses the
// connection, one that never answers and one that drips its answer.
void rememberedLogin(const QString &tvn, int runs)
{
    QTemporaryDir config;
    g_configHome = config.path();
    TUserLogin(platform::RegistryStore(config.filePath(QStringLiteral("TvN/TvN.ini")), {}))
        .SaveLogInfo(QStringLiteral("demo"), TUserLogin::PassWordHash(QStringLiteral("pw")), true,
                     true);
    const QString settings = QFileInfo(tvn).absolutePath() + QStringLiteral("/System/NewSendConfig.ini");
    QFile original(settings);
    original.open(QIODevice::ReadOnly);
    const QByteArray kept = original.readAll();
    original.close();

    ServiceThread silent(faults::Fault::Silent), drip(faults::Fault::Drip);
    silent.startAndWait();
    drip.startAndWait();
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 refusedPort = closed.serverPort();
    closed.close();

    auto useService = [&](quint16 port) {
        WriteSettingsValue(settings, QStringLiteral("Service"), QStringLiteral("WebUrl"),
                           QStringLiteral("http://127.0.0.1:%1").arg(port));
    };
    std::vector<double> refusedMs, silentMs, dripMs;
    useService(refusedPort);
    runOnce(tvn);
    for (int i = 0; i < runs; ++i) {
        useService(refusedPort);
        refusedMs.push_back(runOnce(tvn).ms);
        useService(silent.port());
        silentMs.push_back(runOnce(tvn).ms);
        useService(drip.port());
        dripMs.push_back(runOnce(tvn).ms);
    }
    QFile restore(settings);
    if (restore.open(QIODevice::WriteOnly))
        restore.write(kept);
    restore.close();
    silent.quit();
    drip.quit();
    silent.wait();
    drip.wait();
    g_configHome.clear();

    const double r = median(refusedMs), si = median(silentMs), d = median(dripMs);
    std::printf("first painting with a remembered automatic login (median of %d): refused "
                "connection %.1f ms, silent service %.1f ms (ratio %.2f), dripping service "
                "%.1f ms (ratio %.2f) (target <= 1.10)\n",
                runs, r, si, si / r, d, d / r);
    std::printf("the same, median of the rounds' own ratios: silent %.3f, dripping %.3f\n",
                medianOfRoundRatios(silentMs, refusedMs), medianOfRoundRatios(dripMs, refusedMs));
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
    std::printf("the same, median of the rounds' own ratios: time ratio %.3f\n",
                medianOfRoundRatios(tvnMs, textMs));
    rememberedLogin(tvn, runs);
    return 0;
}
