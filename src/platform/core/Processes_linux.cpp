#include "platform/core/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

QString baseName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')),
                                   path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

bool matches(const QString &path, const QString &name)
{
    if (path.isEmpty())
        return false;
    return path.compare(name, Qt::CaseInsensitive) == 0
        || baseName(path).compare(name, Qt::CaseInsensitive) == 0;
}

QString wineProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
}

// What the file's first bytes say it is: a native program or script runs directly whatever
// its name (downloaded packages keep their ".exe" names), a PE file needs wine.
enum class FileKind { Unknown, Native, Windows };

FileKind kindOfContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Unknown;
    const QByteArray head = file.read(4);
    if (head.startsWith("\x7f" "ELF") || head.startsWith("#!"))
        return FileKind::Native;
    if (head.startsWith("MZ"))
        return FileKind::Windows;
    return FileKind::Unknown;
}

// Puts wine in front of a Windows program; empty when it cannot run here.
QStringList nativeCommand(QStringList words)
{
    if (words.isEmpty())
        return {};
    const FileKind kind = kindOfContent(words.first());
    if (kind == FileKind::Native)
        return words;
    if (kind == FileKind::Unknown && !isWindowsProgram(words.first()))
        return words;
    const QString wine = wineProgram();
    if (wine.isEmpty())
        return {};
    if (words.first().endsWith(QLatin1String(".bat"), Qt::CaseInsensitive))
        words = QStringList{QStringLiteral("cmd"), QStringLiteral("/c")} + words;
    words.prepend(wine);
    return words;
}

} // namespace

bool isWindowsProgram(const QString &path)
{
    static const char *const suffixes[] = {".exe", ".bat", ".cmd", ".msi", ".com"};
    for (const char *suffix : suffixes) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isProcessRunning(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + pid;
        const QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        if (matches(exe, name))
            return true;
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        // argv[0], and for an interpreter (sh script.sh, wine prog.exe) the script too.
        for (int i = 0; i < std::min<qsizetype>(args.size(), 2); ++i) {
            if (matches(QString::fromLocal8Bit(args.at(i)), name))
                return true;
        }
    }
    return false;
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory)
{
    QStringList words = nativeCommand(QStringList{program} + arguments);
    if (words.isEmpty())
        return false;
    const QString first = words.takeFirst();
    QProcess process;
    process.setProgram(first);
    process.setArguments(words);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    return process.startDetached();
}

RunOutcome runAndWait(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory, int timeoutMs)
{
    // Everything here is local to the call, so it may run on any thread.
    RunOutcome outcome;
    QStringList words = nativeCommand(QStringList{program} + arguments);
    if (words.isEmpty())
        return outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // A session of its own makes the package and everything it starts one process group that
    // can be ended together; without a controlling terminal it is never stopped for reading
    // the terminal as a background group would be. setsid is async-signal-safe.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(words.takeFirst(), words);
    if (!process.waitForStarted())
        return outcome;
    outcome.started = true;
    const pid_t group = pid_t(process.processId());
    const auto endGroup = [group] {
        if (group > 0)
            ::kill(-group, SIGKILL);
    };
    if (!process.waitForFinished(timeoutMs)) {
        endGroup();
        process.kill();
        process.waitForFinished(1000);
        return outcome;
    }
    outcome.finished = true;
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = outcome.crashed ? -1 : process.exitCode();
    // A failed package leaves nothing behind that could write into its folder later; what a
    // successful one started (the installed program, say) is its own business.
    if (outcome.crashed || outcome.exitCode != 0)
        endGroup();
    return outcome;
}

qint64 peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace platform
