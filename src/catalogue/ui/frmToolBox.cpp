/*
 * Lays out the tools page: on the left a 649-wide TfrmTools frame with 7 x 4 tiles of 90 x 105, on
 * the right a column of white panels for login, web share and news. Layout sizes both columns to
 * the height of frameArea. Each resize lays the page out and schedules FrameResize, which loads
 * the tools catalogue again. IniData runs FirstInit only once. The view's more button starts an
 * asynchronous check through FMoreTools. Its answer comes back through a zero timer and may show a
 * window, after which the tiles are reloaded.
 */
#include "catalogue/ui/frmToolBox.h"

#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/frmTools.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// The right column starts where the tile frame ends.
constexpr int kToolsWidth = 649;
// Inside the 160-high login box, the 82-high login panel sits at the top and the 76-high web-share
// panel at the bottom, from 84 on, leaving 2 px between them.
constexpr int kLoginBoxHeight = 160;
constexpr int kLoginHeight = 82;
constexpr int kWebShareHeight = 76;
constexpr int kInnerLeft = 3;
constexpr int kInnerWidth = 244;

// With the window colour set to white and auto-fill on, the panel paints white behind its
// children.
QFrame *whitePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

TfrmToolBox::TfrmToolBox(QWidget *parent)
    : ShellPage(parent)
{
    setObjectName(QStringLiteral("frmToolBox"));
    resize(899, 459);

    frmTools1 = new TfrmTools(this);
    frmTools1->setObjectName(QStringLiteral("frmTools1"));
    TKVListView *view = frmTools1->lstTools;
    view->SetColCount(7);
    view->SetRowCount(4);
    view->SetViewItemWith(90);
    view->SetViewItemHeight(105);
    view->setAccessibleName(QStringLiteral("工具列表"));
    view->OnMoreButtonEvent = [this](bool &refresh) {
        // refresh is captured by reference; the view's callback runs the handler synchronously, so
        // the reference is still valid when the handler writes it.
        guarded(this, [&] { frmTools1lstToolsMoreButtonEvent(refresh); });
    };

    pnlRight = new QFrame(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlLoginBox = whitePanel(QStringLiteral("pnlLoginBox"), pnlRight);
    pnlLoginBox->setGeometry(kInnerLeft, 1, kInnerWidth, kLoginBoxHeight);
    pnlLogin = whitePanel(QStringLiteral("pnlLogin"), pnlLoginBox);
    pnlLogin->setGeometry(0, 0, kInnerWidth, kLoginHeight);
    pnlWebShare = whitePanel(QStringLiteral("pnlWebShare"), pnlLoginBox);
    pnlWebShare->setGeometry(0, kLoginBoxHeight - kWebShareHeight, kInnerWidth, kWebShareHeight);
    pnlNews = whitePanel(QStringLiteral("pnlNews"), pnlRight);
    Layout();
}

void TfrmToolBox::Layout()
{
    const int height = frameArea().height();
    frmTools1->setGeometry(0, 0, kToolsWidth, height);
    // qMax keeps the width from going negative on pages narrower than 649; at the initial 899 the
    // right column is 250 wide, enough for the 244 inner panels at x = 3.
    pnlRight->setGeometry(kToolsWidth, 0, qMax(0, width() - kToolsWidth), height);
    // The news panel starts 2 px below the login box, and its height leaves 4 px; with a height of
    // 459 it spans 295 px, from 162 to 457.
    pnlNews->setGeometry(kInnerLeft, kLoginBoxHeight + 2, kInnerWidth,
                         qMax(0, height - kLoginBoxHeight - 4));
}

void TfrmToolBox::resizeEvent(QResizeEvent *event)
{
    Layout();
    ShellPage::resizeEvent(event);
    guardedLater(this, [this] { FrameResize(); });
}

void TfrmToolBox::FrameResize()
{
    frmTools1->FRunType = 0;
    InitToolsConfig();
    // FrameResize passes 0 here, while FirstInit passes -1; SetMoreCount on the frame decides what
    // each value means.
    SetMoreToolsCount(0);
}

namespace {
QString toolsConfigFile()
{
    return ProgramPath(QStringLiteral("System/ToolsConfig.xml"));
}
QString userToolsConfigFile()
{
    return ProgramPath(QStringLiteral("System/UserToolsConfig.xml"));
}
} // namespace

QStringList TfrmToolBox::FirstPaintPictures()
{
    // Depends only on the two file paths, not on any state of the page.
    return TfrmTools::TilePictures(toolsConfigFile(), userToolsConfigFile());
}

void TfrmToolBox::InitToolsConfig()
{
    const QString configFile = toolsConfigFile();
    // Without the default catalogue the tiles stay as they are.
    if (QFileInfo(configFile).isFile())
        frmTools1->InitConfigFile(configFile, userToolsConfigFile());
}

void TfrmToolBox::SetMoreToolsCount(int ACount)
{
    frmTools1->SetMoreCount(ACount);
}

void TfrmToolBox::IniData()
{
    if (!FFirstInit)
        return;
    FirstInit();
    // The flag is cleared only after FirstInit returns, so if FirstInit raises, the next IniData
    // runs it again.
    FFirstInit = false;
}

void TfrmToolBox::FirstInit()
{
    InitShareButtons();
    SetMoreToolsCount(-1);
    InitLogin();
    InitNews();
}

void TfrmToolBox::InitNews()
{
    // The news panel is built only when a builder is set and the frame has a tools manager.
    if (FNewsPanel && frmTools1->FToolsMgr)
        FNewsPanel(pnlNews, *frmTools1->FToolsMgr);
}

void TfrmToolBox::frmTools1lstToolsMoreButtonEvent(bool &ARefresh)
{
    // Always false here; after a successful check, MoreToolsChecked reloads the tiles instead.
    ARefresh = false;
    // The view has ended edit mode (and saved) already; without the online part that is all.
    if (!FMoreTools.checkUpdate || !FMoreTools.showWindow || FMoreToolsChecking)
        return;
    // This flag stops a second press from starting another check while the first one waits.
    FMoreToolsChecking = true;
    // The page stays live while the server answers; the cursor says something is under way.
    setCursor(Qt::BusyCursor);
    // The QPointer becomes null if the page is destroyed before the server answers, and the
    // callback then does nothing.
    QPointer<TfrmToolBox> self(this);
    FMoreTools.checkUpdate(this, [self](MoreToolsCheck check) {
        // The window runs its own loop: not from inside the check's signal.
        if (self)
            QTimer::singleShot(0, self, [self, check] {
                guarded(self, [&] { self->MoreToolsChecked(check); });
            });
    });
}

void TfrmToolBox::MoreToolsChecked(MoreToolsCheck ACheck)
{
    // Cleared first, so the button works again even when showWindow raises.
    FMoreToolsChecking = false;
    unsetCursor();
    // Installed tools become tiles.
    if (FMoreTools.showWindow(this, frmTools1->FToolsMgr, ACheck)) {
        InitToolsConfig();
        // Relayout rebuilds the page buttons and places the tiles of the reloaded catalogue.
        frmTools1->lstTools->Relayout();
    }
}
