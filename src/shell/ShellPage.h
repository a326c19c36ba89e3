#pragma once

#include <QFrame>

// A page of the main window's page area. The main window calls these at the moments its
// buttons and messages give; each page library overrides what it needs. A page that overrides
// nothing is an empty frame.
class ShellPage : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

    // Tool box and web guide pages: every click of their button (tool box also at first show).
    virtual void IniData() {}
    // Weather page: first click of its button; contact page: every click of its button.
    virtual void InitData() {}
    // A page built while the program is idle: what its first opening would wait for and can
    // be done ahead without being seen (the weather page opens its log).
    virtual void PrepareWhenIdle() {}
    // Tool box page: the news list file was replaced.
    virtual void InitNews() {}
    // Web guide page: the site list file was replaced.
    virtual void InitWebGuide() {}
    // Weather page: frees its month-week list while the main window is destroyed.
    virtual void FreeMonthWeekList() {}

    // The tool box, games and web guide frames are designed 899 x 459 and sit at the top of
    // the 483-high page area: their controls are laid out in this part of the page only.
    static constexpr int FrameHeight = 459;
    QRect frameArea() const { return QRect(0, 0, width(), qMin(height(), FrameHeight)); }
};
