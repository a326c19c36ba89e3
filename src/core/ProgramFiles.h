#pragma once

// Where the program, its data and its settings file are.

#include <QString>

// The program directory (with a trailing '/') followed by the relative name. '\' and '/' are
// the same separator, and letter case of the name carries no meaning: "system\kvNews" and
// "System/kvNews" reach the same file. The program directory is where the program reads and
// writes its data: beside the executable when that is writable, otherwise the per-user data
// folder (see DataFolder.h).
QString ProgramPath(const QString &relative);
// The directory ProgramPath builds on. Tests point it at a temporary tree; empty restores
// the executable's own directory.
QString ProgramDirectory();
void SetProgramDirectory(const QString &directory);
// The directory the program is installed in (with a trailing '/'); the executables that come
// with the installation live below it. Tests point it elsewhere; empty restores the
// executable's own directory.
QString InstallDirectory();
void SetInstallDirectory(const QString &directory);
// A program file named relative to the program directory: found there when it exists,
// otherwise where the installation put it.
QString ExecutablePath(const QString &relative);

// System/NewSendConfig.ini below the program directory.
QString SettingsFilePath();
