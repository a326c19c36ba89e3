/*
 * Builds the tool box's share panel: a white 244 × 76 widget with two captions and five 28-pixel
 * picture buttons at fixed positions. The constructor creates the TWebShare from the share file,
 * the opener and the service base address. Four buttons each pass one network constant to its
 * RunWebShare, and the fifth opens the WeChat dialog modally. Every click runs through guarded.
 * The buttons have no pictures until LoadButtonPictures is called.
 */
#include "online/ui/WebSharePanel.h"

#include "online/ui/frmWeiXin.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/KVSpeedButton.h"
#include "shell/UiFont.h"

#include <QLabel>

namespace {

constexpr int kWidth = 244;
constexpr int kHeight = 76;

} // namespace

TWebSharePanel::TWebSharePanel(QWidget *parent, const QString &AWebShareFile,
                               TWebShare::Opener AOpen)
    : QWidget(parent)
{
    // An empty opener falls back to ShellOpen, so the TWebShare always receives a callable.
    if (!AOpen)
        AOpen = [](const QString &AAddress) { ShellOpen(AAddress); };
    FWebShare = std::make_unique<TWebShare>(AWebShareFile, std::move(AOpen), ServiceBaseUrl());

    setObjectName(QStringLiteral("WebSharePanel"));
    resize(kWidth, kHeight);
    setFont(UiFont(12));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    lblShare = new QLabel(QStringLiteral("分享："), this);
    lblShare->setObjectName(QStringLiteral("lblShare"));
    lblShare->move(11, 16);
    lblShare->adjustSize();
    lblWatch = new QLabel(QStringLiteral("关注："), this);
    lblWatch->setObjectName(QStringLiteral("lblWatch"));
    lblWatch->move(11, 45);
    lblWatch->adjustSize();

    btnQQ = ShareButton(QStringLiteral("btnQQ"), QStringLiteral("QQ空间"), 61, 10);
    btnQQWB = ShareButton(QStringLiteral("btnQQWB"), QStringLiteral("QQ微博"), 100, 10);
    btnSinaWB = ShareButton(QStringLiteral("btnSinaWB"), QStringLiteral("新浪微博"), 139, 10);
    btnSohu = ShareButton(QStringLiteral("btnSohu"), QStringLiteral("搜狐微博"), 178, 10);
    btnWeiXin = ShareButton(QStringLiteral("btnWeiXin"), QStringLiteral("微信"), 61, 40);

    // One connector for all five buttons: the pointer to a member handler picks the click method,
    // and guarded wraps each call.
    const auto on = [this](TKVSpeedButton *AButton, void (TWebSharePanel::*AHandler)()) {
        connect(AButton, &TKVSpeedButton::clicked, this,
                [this, AHandler] { guarded(this, [this, AHandler] { (this->*AHandler)(); }); });
    };
    on(btnQQ, &TWebSharePanel::btnQQClick);
    on(btnQQWB, &TWebSharePanel::btnQQWBClick);
    on(btnSinaWB, &TWebSharePanel::btnSinaWBClick);
    on(btnSohu, &TWebSharePanel::btnSohuClick);
    on(btnWeiXin, &TWebSharePanel::btnWeiXinClick);
}

TWebSharePanel::~TWebSharePanel() = default;

TKVSpeedButton *TWebSharePanel::ShareButton(const QString &AName, const QString &AHint, int ALeft,
                                            int ATop)
{
    // Lefts of 61, 100, 139 and 178 step by 39, so 28-pixel buttons leave 11 pixels between them;
    // the second row starts at top 40.
    auto *button = new TKVSpeedButton(this);
    button->setObjectName(AName);
    button->setGeometry(ALeft, ATop, 28, 28);
    button->setDrawFrame(false);
    button->setToolTip(AHint);
    // A picture only: the hint says what it does.
    button->setAccessibleName(AHint);
    return button;
}

void TWebSharePanel::LoadButtonPictures()
{
    const QString folder = QStringLiteral("System/Skin/ModelButtons/");
    // ProgramPath resolves each picture below the program directory.
    btnQQ->setGlyph(ProgramPath(folder + QStringLiteral("QQ.png")));
    btnQQWB->setGlyph(ProgramPath(folder + QStringLiteral("QQWB.png")));
    btnSinaWB->setGlyph(ProgramPath(folder + QStringLiteral("SinaWB.png")));
    // The 搜狐微博 button's picture file carries this name.
    btnSohu->setGlyph(ProgramPath(folder + QStringLiteral("FeiXin.png")));
    btnWeiXin->setGlyph(ProgramPath(folder + QStringLiteral("WeiXin.png")));
    // Repaints the panel so the new glyphs appear at once.
    update();
}

void TWebSharePanel::btnQQClick()
{
    FWebShare->RunWebShare(wspQZone);
}

void TWebSharePanel::btnQQWBClick()
{
    FWebShare->RunWebShare(wspQqBb);
}

void TWebSharePanel::btnSinaWBClick()
{
    FWebShare->RunWebShare(wspSinaMiniBlog);
}

void TWebSharePanel::btnSohuClick()
{
    FWebShare->RunWebShare(wspSohuMiniBlog);
}

void TWebSharePanel::btnWeiXinClick()
{
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed when the
    // handler returns.
    TfrmWeiXin dialog(this);
    dialog.exec();
}
