#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// True when a running process's executable file name, or its whole executable path, equals
// `name` ignoring letter case. Both the real executable and the first word of the command
// line count, so scripts and programs run through an interpreter are found too.
bool isProcessRunning(const QString &name);

// Starts the command line without a window and waits until it ends. A Windows program runs
// through wine when wine is installed; a command that cannot start returns at once.
void runHiddenAndWait(const QString &commandLine);

// Starts a program detached in `workingDirectory` (the current directory when empty).
bool startDetached(const QString &program, const QStringList &arguments = {},
                   const QString &workingDirectory = {});

// True when the path names a Windows program, batch file or installer.
bool isWindowsProgram(const QString &path);

} // namespace platform
