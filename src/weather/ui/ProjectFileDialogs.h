#pragma once

// The file dialogs and message boxes of weather project files (.Qyb).

#include <QMessageBox>
#include <QString>

class QWidget;

// Single-choice file dialogs for project files, starting in `folder`. Both return the chosen
// path trimmed, or empty text when cancelled. The save dialog adds ".QYB" to a name without
// an extension and leaves the overwrite question to its caller.
QString AskExportFileName(QWidget *parent, const QString &folder);
QString AskImportFileName(QWidget *parent, const QString &folder);

// A message box with the caption "提示" and an OK button.
void ShowProjectFileNotice(QWidget *parent, const QString &text,
                           QMessageBox::Icon icon = QMessageBox::NoIcon);
