#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// True when a running process's executable file name, or its whole executable path, equals
// `name` ignoring letter case. Both the real executable and the first word of the command
// line count, so scripts and programs run through an interpreter are found too.
bool isProcessRunning(const QString &name);

// What became of a program started by runAndWait.
struct RunOutcome
{
    bool started = false;  // the program could be started at all
    bool finished = false; // it ended within the time-out
    int exitCode = -1;     // its exit status when it ended normally
    bool crashed = false;  // it ended by a signal
};

// The one way the program starts other programs: a program, its argument list (never a
// command string split again) and the working directory of the child (the current directory
// when empty). A Windows program runs through wine when wine is installed, otherwise it
// cannot start. The caller's own current directory is never changed.
bool startDetached(const QString &program, const QStringList &arguments = {},
                   const QString &workingDirectory = {});
// Starts the program without a window and waits until it ends or `timeoutMs` passes (-1: no
// limit). The program runs in a process group of its own; at the time-out, and when it fails
// (non-zero exit or a signal), the whole group is ended, the program's own children included.
// Safe to call from any thread.
RunOutcome runAndWait(const QString &program, const QStringList &arguments = {},
                      const QString &workingDirectory = {}, int timeoutMs = -1);

// True when the path names a Windows program, batch file or installer.
bool isWindowsProgram(const QString &path);

// The most memory this process has held so far, in kilobytes (-1 when unknown).
qint64 peakResidentKilobytes();

} // namespace platform
