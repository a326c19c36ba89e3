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
    // What the online catalogue check came to.
    enum class MoreToolsCheck {
        Found, // new or newer tools, their catalogue and pictures ready for the window
        NoConnection, // the download server could not be reached in time
        NothingNew, // every tool offered is installed already
        NotVerified, // the catalogue could not be verified as the maker's
    };

    // The online catalogue check and the more-tools window, which live in the online part.
    struct MoreTools
    {
        // Starts the check of the online catalogue and returns at once; `done` is called
        // once on the event loop with the outcome (never when `owner` has gone meanwhile).
        std::function<void(QWidget *owner, std::function<void(MoreToolsCheck)> done)>
            checkUpdate;
        // Shows the more-tools window modally over `owner` for the tool box's manager, with
        // the tools found or with the word for what the check came to. Returns whether a
        // tool was installed into the manager (the window saves the catalogue when it closes).
        std::function<bool(QWidget *owner, TToolsMgr *toolsMgr, MoreToolsCheck check)>
            showWindow;
    };

    explicit TfrmToolBox(QWidget *parent = nullptr);

    // The pictures the page shows at the window's first painting, for reading them ahead on
    // another thread (read only).
    static QStringList FirstPaintPictures();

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
    // Starts the check; the window follows when it has ended. A press while a check runs
    // does nothing more.
    void frmTools1lstToolsMoreButtonEvent(bool &ARefresh);
    bool MoreToolsChecking() const { return FMoreToolsChecking; }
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
    void MoreToolsChecked(MoreToolsCheck ACheck);

    bool FMoreToolsChecking = false;
};
