#pragma once

#include "shell/ShellPage.h"

#include <functional>

class QFrame;
class TToolsMgr;
class TfrmTools;

// The tool box page: the tools catalogue as tiles on the left, and on the right the places of
// the login panel, the share buttons and the news headlines, which the online parts fill.
class TfrmToolBox : public ShellPage
{
    Q_OBJECT
public:
    // The online catalogue check and the more-tools window, which live in the online part.
    struct MoreTools
    {
        // Checks the online catalogue; true when it found new or newer tools and has made
        // their catalogue and pictures ready for the window.
        std::function<bool(QWidget *owner)> checkUpdate;
        // Shows the more-tools window modally over `owner` for the tool box's manager;
        // `empty`: there is nothing to offer. Returns whether a tool was installed into the
        // manager (the window saves the catalogue when it closes).
        std::function<bool(QWidget *owner, TToolsMgr *toolsMgr, bool empty)> showWindow;
    };

    explicit TfrmToolBox(QWidget *parent = nullptr);

    TfrmTools *frmTools1 = nullptr;
    // The right-hand panel, 250 wide: a 160 high box at its top with the login panel (upper
    // part) and the share panel (lower part), and the news panel below the box.
    QFrame *pnlRight = nullptr;
    QFrame *pnlLoginBox = nullptr;
    QFrame *pnlLogin = nullptr;
    QFrame *pnlWebShare = nullptr;
    QFrame *pnlNews = nullptr;

    // True from creation until the first initialisation has run.
    bool FFirstInit = true;
    // Empty until the online part supplies it: the more button then only ends edit mode.
    MoreTools FMoreTools;
    // Fills the news panel from the tool box's manager; supplied by the online part.
    std::function<void(QWidget *pnlNews, const TToolsMgr &toolsMgr)> FNewsPanel;

    // Every click of the tool box button; acts once.
    void IniData() override;
    // Sets the tile frame's kind and loads the tools catalogue; hides the more button.
    void FrameResize();
    void frmTools1lstToolsMoreButtonEvent(bool &ARefresh);
    void SetMoreToolsCount(int ACount);
    // Reloads the news headlines: the last step of the first initialisation, and again when
    // the news list was replaced.
    void InitNews() override;

protected:
    // The steps of the first initialisation, in order: the share buttons' pictures, the more
    // count, the automatic login, the news headlines.
    virtual void FirstInit();
    // The online part's steps of the first initialisation; nothing here.
    virtual void InitShareButtons() {}
    virtual void InitLogin() {}
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    void InitToolsConfig();
    bool ShowMoreTools(bool ANull);
};
