#pragma once

// Helpers of both programs that need Qt Core only: program files, settings and installation
// values, conversions, files, versions, the service address, ticks and processes. Widget
// helpers are declared in shell/Common.h, which includes this header.

#include <QString>
#include <QStringList>
#include <QVariant>

// ---- program files -------------------------------------------------------------------------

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

// ---- conversions ---------------------------------------------------------------------------

int VariantToInt(const QVariant &value);
QString VariantToText(const QVariant &value);
// Raises AppError when a text reads neither as a Boolean nor as a number.
bool VariantToBool(const QVariant &value);

// ---- files ---------------------------------------------------------------------------------

void DeleteFileIfExists(const QString &path);
bool IsFileMissingOrEmpty(const QString &path);
// The whole file as UTF-8; a byte-order mark stays as U+FEFF. Raises AppError when the file
// cannot be read.
QString ReadUtf8TextFile(const QString &path);

// ---- settings file and installation values -------------------------------------------------

// Key `index` of section `Skin`: 1 ... 6, anything else counts as 1.
int ReadSkinIndex();
int ReadSkinIndex(const QString &settingsFile);
// Raises AppError("Unable to write to <path>") when the file cannot be written.
void WriteSkinIndex(int index);
void WriteSkinIndex(const QString &settingsFile, int index);

// One value of the settings file, opened and closed around the access.
QVariant ReadSettingsValue(const QString &settingsFile, const QString &section,
                           const QString &key, const QVariant &defaultValue = {});
// Raises AppError("Unable to write to <path>") when the file cannot be written; the file is
// replaced whole, never left half written.
void WriteSettingsValue(const QString &settingsFile, const QString &section, const QString &key,
                        const QVariant &value);

// Value `Ver` of the installation store, empty when absent.
QString ReadInstalledVersion();
QString ReadInstalledVersion(const QString &storeFile);
// "版本号：<version>"
QString VersionCaption();
QString VersionCaption(const QString &storeFile);

// The skin picture file of a skin number: System/Skin/img<n>.png, img1 for numbers outside 2..6.
QString SkinPictureFile(int skin);

// ---- versions and text ---------------------------------------------------------------------

// Whether `candidate` is newer than `installed`, comparing as many dot-separated numbers as
// `installed` has; any component that is not a number answers false.
bool IsNewerVersion(const QString &candidate, const QString &installed);
// Keeps the text within `limit` bytes of the ANSI code page (GBK), never splitting a character.
QString CutToAnsiBytes(const QString &text, int limit);

// ---- service address and ticks -------------------------------------------------------------

// Key `WebUrl` of section `Service` in the settings file, else in the installation store
// (RegistryStore); empty when neither sets it (the shipped file leaves it to the
// administrator, the build tree names the local stand-in).
QString ServiceBaseUrl();
// Key `DownloadUrl` of section `Service`, found the same way.
QString DownloadBaseUrl();
// Milliseconds of a monotonic clock, cut to 32 bits like the system tick counter.
quint32 TickCount();
// The start tick the main window takes when it is created.
quint32 StartTick();
void TakeStartTick();
// Whole minutes from `startTick` to `nowTick` across a 32-bit wrap-around; at least 1.
int UsageMinutes(quint32 startTick, quint32 nowTick);

// ---- processes -----------------------------------------------------------------------------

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
