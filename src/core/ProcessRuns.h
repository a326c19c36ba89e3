#pragma once

// Processes: whether one runs, and running programs and installers to their end.

#include <QString>
#include <QStringList>

bool IsProcessRunning(const QString &executableName);
// Starts the program without a window in `workingDirectory` and waits until it ends; a
// program that cannot start returns at once. Nothing is reported.
void RunHiddenAndWait(const QString &program, const QStringList &arguments = {},
                      const QString &workingDirectory = {});
// Runs a downloaded package in its own directory, then its "注册.bat" when present, each
// with the package's directory as its working directory. True when the package (and the
// batch file, when there is one) started and ended with exit code 0 within `timeoutMs`
// (-1: no limit); a package that is missing or cannot start gives false.
bool RunInstaller(const QString &packagePath, int timeoutMs = -1);
