#pragma once

// Helpers shared by every part of the main program. The Qt-Core-only ones (program files,
// settings, conversions, versions, processes) are declared in core/CoreCommon.h; this header
// adds the ones that need the desktop: icons, shell open, skins, message boxes, pages and
// context menus.

#include "core/CoreCommon.h"

#include <QString>

class QLabel;
class QPixmap;
class QPoint;
class QStackedWidget;
class QWidget;

// ---- files ---------------------------------------------------------------------------------

// Draws the program's first icon stretched into a 71 x 74 bitmap in the temporary directory
// and returns its path; empty text, and no file, when the program has no icon.
QString ExtractIconBitmap(const QString &programPath);

// ---- skins ---------------------------------------------------------------------------------

void ApplySkinPicture(const QPixmap &picture, QLabel *imageA, QLabel *imageB);
// Loads the skin picture into both images when the file exists; otherwise both keep what they
// show. Raises AppError naming the file when it exists but cannot be decoded.
void LoadSkinPicture(int skin, QLabel *imageA, QLabel *imageB);

// ---- dialogs and pages ---------------------------------------------------------------------

enum class Answer { Yes, No, Cancel };

void ShowWarning(const QString &message);
// A label of a form: named, placed at `at` and sized to its text.
QLabel *MakePlacedLabel(const QString &name, const QString &text, const QPoint &at,
                        QWidget *parent);
// Caption "提示"; Yes/No, or Yes/No/Cancel with `withCancel`; default button 2, 3 or 4 is the
// second, third or fourth button, any other number the first.
Answer AskQuestion(const QString &message, bool withCancel, int defaultButton);
// Shows only the given page of the page area; no tab strip is ever visible.
void ShowPageOnly(QStackedWidget *pages, int page);

// ---- shell ---------------------------------------------------------------------------------

// Opens a program, document or http(s) address; other schemes are refused. A program starts
// in `workingDirectory` (the current directory when empty). Nothing is reported.
void ShellOpen(const QString &target, const QString &workingDirectory = {});

// ---- context menus -------------------------------------------------------------------------

// Right-clicking the control shows no context menu (see TDisableMenu).
void DisableContextMenu(QWidget *control);

// ---- start-up and updater launch (UpdateLaunch.cpp) ------------------------------------------

// The report control needs no registration on this platform.
void RegisterReportControls();
// Starts System/TvNUpdate with "True" (automatic) or "False" when it exists and is not already
// running. The owner window is kept for the call's shape; nothing is reported.
void UpdateOnline(QWidget *AHandle, bool AAutoUpdateFlag);
