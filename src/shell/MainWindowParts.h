#pragma once

#include <functional>

#include <QString>

class QObject;
class QThread;
class QWidget;
class ShellPage;

// What the program plugs into its main window: the pages of the other libraries and the
// background update thread, plus the two outside effects tests replace. Empty members get the
// shell's own: empty page frames, a thread that does nothing, the real usage report, and the
// application's error box.
struct MainWindowParts
{
    std::function<ShellPage *(QWidget *parent)> toolBox;
    std::function<ShellPage *(QWidget *parent)> weather;
    std::function<ShellPage *(QWidget *parent)> games;
    std::function<ShellPage *(QWidget *parent)> webGuide;
    // Created by the start timer, not started; the thread posts 1126/1127 to `mainWindow`.
    std::function<QThread *(QObject *mainWindow)> updateThread;
    std::function<void()> sendUsageReport;
    std::function<void(const QString &message)> showError;
};
