/*
 * Thin wrappers over the platform process layer, plus an installer run that chains a package and
 * an optional batch file found beside it, both started in the package's folder.
 */
#include "core/ProcessRuns.h"

#include "platform/core/PathResolver.h"
#include "platform/core/Processes.h"

#include <QFileInfo>

bool IsProcessRunning(const QString &executableName)
{
    return platform::isProcessRunning(executableName);
}

void RunHiddenAndWait(const QString &program, const QStringList &arguments,
                      const QString &workingDirectory)
{
    platform::runAndWait(program, arguments, workingDirectory);
}

bool RunInstaller(const QString &packagePath, int timeoutMs)
{
    // A run counts only when it started, finished within the limit, did not crash and exited with
    // 0.
    const auto ran = [](const platform::RunOutcome &outcome) {
        return outcome.started && outcome.finished && !outcome.crashed && outcome.exitCode == 0;
    };
    const QFileInfo package(packagePath);
    const QString folder = package.absolutePath();
    bool ok = false;
    if (package.exists())
        ok = ran(platform::runAndWait(package.absoluteFilePath(), {}, folder, timeoutMs));
    const QString batch = platform::resolvePath(folder, QStringLiteral("注册.bat"));
    // The batch file runs even when the package was missing or failed; since its own result is
    // taken first and then joined with `ok`, a failure of either gives false.
    if (QFileInfo::exists(batch))
        ok = ran(platform::runAndWait(batch, {}, folder, timeoutMs)) && ok;
    return ok;
}
