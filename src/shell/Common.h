#pragma once

// Helpers shared by every part of the main program: program files, settings, conversions,
// processes and small window utilities. All are free of state except the context-menu blocker.

#include <QString>
#include <QVariant>

class QLabel;
class QPixmap;
class QStackedWidget;
class QWidget;

// ---- program files -------------------------------------------------------------------------

// The program directory (holding the running executable, with a trailing '/') followed by the
// relative name. '\' and '/' are the same separator, and letter case of the name carries no
// meaning: "system\kvNews" and "System/kvNews" reach the same file.
QString ProgramPath(const QString &relative);
// The directory ProgramPath builds on. Tests point it at a temporary tree; empty restores
// the executable's own directory.
QString ProgramDirectory();
void SetProgramDirectory(const QString &directory);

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
// Draws the program's first icon stretched into a 71 x 74 bitmap in the temporary directory
// and returns its path; empty text, and no file, when the program has no icon.
QString ExtractIconBitmap(const QString &programPath);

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
void WriteSettingsValue(const QString &settingsFile, const QString &section, const QString &key,
                        const QVariant &value);

// Value `Ver` of the installation store, empty when absent.
QString ReadInstalledVersion();
QString ReadInstalledVersion(const QString &storeFile);
// "版本号：<version>"
QString VersionCaption();
QString VersionCaption(const QString &storeFile);

// ---- skins ---------------------------------------------------------------------------------

// The skin picture file of a skin number: System/Skin/img<n>.png, img1 for numbers outside 2..6.
QString SkinPictureFile(int skin);
void ApplySkinPicture(const QPixmap &picture, QLabel *imageA, QLabel *imageB);
// Loads the skin picture into both images when the file exists; otherwise both keep what they
// show. Raises AppError naming the file when it exists but cannot be decoded.
void LoadSkinPicture(int skin, QLabel *imageA, QLabel *imageB);

// ---- dialogs and pages ---------------------------------------------------------------------

enum class Answer { Yes, No, Cancel };

void ShowWarning(const QString &message);
// Caption "提示"; Yes/No, or Yes/No/Cancel with `withCancel`; default button 2, 3 or 4 is the
// second, third or fourth button, any other number the first.
Answer AskQuestion(const QString &message, bool withCancel, int defaultButton);
// Shows only the given page of the page area; no tab strip is ever visible.
void ShowPageOnly(QStackedWidget *pages, int page);

// ---- versions and text ---------------------------------------------------------------------

// Whether `candidate` is newer than `installed`, comparing as many dot-separated numbers as
// `installed` has; any component that is not a number answers false.
bool IsNewerVersion(const QString &candidate, const QString &installed);
// Keeps the text within `limit` bytes of the ANSI code page (GBK), never splitting a character.
QString CutToAnsiBytes(const QString &text, int limit);

// ---- processes -----------------------------------------------------------------------------

bool IsProcessRunning(const QString &executableName);
void RunHiddenAndWait(const QString &commandLine);
// Runs a downloaded package in its own directory, then its "注册.bat" when present.
void RunInstaller(const QString &packagePath);
void ShellOpen(const QString &target);

// ---- context menus -------------------------------------------------------------------------

// Right-clicking the control shows no context menu (see TDisableMenu).
void DisableContextMenu(QWidget *control);

// ---- start-up, updater launch and usage report (UpdateLaunch.cpp) ----------------------------

// The report control needs no registration on this platform.
void RegisterReportControls();
// Starts System/TvNUpdate with "True" (automatic) or "False" when it exists and is not already
// running. The owner window is kept for the call's shape; nothing is reported.
void UpdateOnline(QWidget *AHandle, bool AAutoUpdateFlag);

// Key `WebUrl` of section `Service` in the settings file; the local stand-in by default.
QString ServiceBaseUrl();
// Milliseconds of a monotonic clock, cut to 32 bits like the system tick counter.
quint32 TickCount();
// The start tick the main window takes when it is created.
quint32 StartTick();
void TakeStartTick();
// Whole minutes from `startTick` to `nowTick` across a 32-bit wrap-around; at least 1.
int UsageMinutes(quint32 startTick, quint32 nowTick);
// "MAC=<mac>&TYPE=0&MIN=<minutes>"
QByteArray UsageReportBody(const QString &macText, int minutes);
// The first network adapter's address as "00-1A-2B-3C-4D-5E"; empty when there is none.
QString GetMacAddressText();
// POSTs the report to <base>/Data/infoHandler.ashx and waits at most the read time-out for
// the answer, which is ignored; every failure is swallowed.
void SendUsageReport(const QString &serviceBaseUrl, quint32 startTick, quint32 nowTick,
                     const QString &macText, int readTimeoutMs = 5000);
// The same with this process's values.
void SendUsageReport();
