#pragma once

#include "shell/MainWindowParts.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QThread;
class QTimer;
class ShellPage;
class TContractFrme;
class TKVSpeedButton;
class TKvUrlLabel;
class TSetSkinFrm;
class TWindowDrag;

// The main window: skinned top bar with the page and window buttons, the page area, and the
// bottom bar with the version and the update link.
class TtvnMainFrm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WM_NEWSUPDATED = 1126;
    static constexpr int WM_WEBGUIDEUPDATED = 1127;
    enum Page { pgToolBox = 0, pgWeather = 1, pgGames = 2, pgWebGuide = 3, pgContact = 4 };

    explicit TtvnMainFrm(MainWindowParts parts = {}, QWidget *parent = nullptr);
    ~TtvnMainFrm() override;

    // The pictures of the window's own bars at its first painting (skin, button glyphs, logo),
    // for reading them ahead on another thread (read only).
    static QStringList FirstPaintPictures();

    // Top bar
    QWidget *pnlTop = nullptr;
    QLabel *imgtop = nullptr;
    QLabel *cxLabel1 = nullptr;
    TKVSpeedButton *btnToolBox = nullptr;
    TKVSpeedButton *btnBuildSelect = nullptr;
    TKVSpeedButton *btnWeather = nullptr;
    TKVSpeedButton *btnPlay = nullptr;
    TKVSpeedButton *btnNet = nullptr;
    TKVSpeedButton *btnLink = nullptr;
    TKVSpeedButton *btnskin = nullptr;
    TKVSpeedButton *btnMin = nullptr;
    TKVSpeedButton *btnClose = nullptr;
    QLabel *img1 = nullptr;
    // Page area. Only the tool box page is built with the window; the weather, games and web
    // guide pages are null until their first visit or until the program is idle after the
    // first painting (a white stand-in holds their place in PageShow until then).
    QStackedWidget *PageShow = nullptr;
    ShellPage *frmToolBox = nullptr;
    ShellPage *FrameWeatherGlassfrme1 = nullptr;
    ShellPage *frmGameBox1 = nullptr;
    ShellPage *WebGuideFrme1 = nullptr;
    QWidget *pnlContract = nullptr;
    TContractFrme *ContractFrme1 = nullptr;
    QLabel *img2 = nullptr;
    // Bottom bar
    QWidget *pnlBottom = nullptr;
    QLabel *imgbottom = nullptr;
    QLabel *Label2 = nullptr;
    TKvUrlLabel *Label3 = nullptr;
    QTimer *tmrThreadUpdate = nullptr;

    bool FbSecondInit = false;
    TSetSkinFrm *FSkinFrm = nullptr;
    QThread *FThreadUpdate = nullptr;

    // The page, built now when it was not yet.
    ShellPage *EnsurePage(Page APage);

    // The skin window's preview: the thumbnail's picture stretched over both bars.
    void PreviewSkin(QLabel *thumbnail);
    void ShowSkinWindow();

signals:
    // A drag of the top or bottom bar began (the window system moves the window, or it
    // follows the mouse where the window system cannot).
    void systemMoveStarted();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TWindowDrag *WindowDrag();
    TWindowDrag *FDrag = nullptr;
    void createTopBar();
    void createPages();
    void createBottomBar();
    TKVSpeedButton *pageButton(const QString &name, int x, const QString &caption);
    TKVSpeedButton *windowButton(const QString &name, int x);
    void SetModelButtonGlyphs(QStringList &errors);
    void FirstShow();
    void btnToolBoxClick();
    void btnBuildSelectClick();
    void btnWeatherClick();
    void btnPlayClick();
    void btnNetClick();
    void btnLinkClick();
    void tmrThreadUpdateTimer();
    void BuildPagesWhenIdle();
    // Runs a user action; an error it raises is shown and ends only that action.
    void guard(const std::function<void()> &action);
    void guard(void (TtvnMainFrm::*handler)());
    void reportError(const QString &message, bool deferred);

    MainWindowParts FParts;
    bool FbShown = false;
    bool FPagesScheduled = false;
};
