/*
 * Shows the games page as one TfrmTools frame filling frameArea, with a tile view of 10 x 4 tiles
 * sized 87 x 105. Each resize fits the frame to the area again and schedules FrameResize.
 * FrameResize sets the frame's FRunType to 1 and loads the games catalogue together with the
 * user's games file.
 */
#include "catalogue/ui/frmGameBox.h"

#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/frmTools.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"

#include <QFileInfo>

TfrmGameBox::TfrmGameBox(QWidget *parent)
    : ShellPage(parent)
{
    setObjectName(QStringLiteral("frmGameBox"));
    resize(899, 459);

    frmTools1 = new TfrmTools(this);
    frmTools1->setObjectName(QStringLiteral("frmTools1"));
    frmTools1->setGeometry(frameArea());
    TKVListView *view = frmTools1->lstTools;
    view->SetColCount(10);
    view->SetRowCount(4);
    view->SetViewItemWith(87);
    view->SetViewItemHeight(105);
    view->setAccessibleName(QStringLiteral("游戏列表"));
}

void TfrmGameBox::resizeEvent(QResizeEvent *event)
{
    frmTools1->setGeometry(frameArea());
    ShellPage::resizeEvent(event);
    // Deferred and guarded, so the catalogue is loaded again after every resize.
    guardedLater(this, [this] { FrameResize(); });
}

void TfrmGameBox::FrameResize()
{
    frmTools1->FRunType = 1;
    const QString configFile = ProgramPath(QStringLiteral("System/GamesConfig.xml"));
    // Without the default catalogue the tiles stay as they are.
    if (QFileInfo(configFile).isFile())
        frmTools1->InitConfigFile(configFile,
                                  ProgramPath(QStringLiteral("System/UserGamesConfig.xml")));
}
