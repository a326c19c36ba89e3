#include "shell/tvnMainFrm.h"

#include "platform/core/AppError.h"
#include "platform/core/PathResolver.h"
#include "platform/gui/PngFile.h"
#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/ContractFrme.h"
#include "shell/KVSpeedButton.h"
#include "shell/KvUrlLabel.h"
#include "shell/PlaceholderUpdateThread.h"
#include "shell/SetSkinFrm.h"
#include "shell/ShellPage.h"
#include "shell/GuardedAction.h"
#include "shell/UiFont.h"
#include "shell/WindowDrag.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

// The fixed window size in pixels; the two bar heights are taken from its top and bottom.
constexpr int kWidth = 899;
constexpr int kHeight = 630;
constexpr int kTopHeight = 118;
constexpr int kBottomHeight = 29;
// The longest wait for the update thread in the destructor, in milliseconds.
constexpr int kThreadStopWaitMs = 3000;

QPalette whiteText(QPalette palette)
{
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

void makeWhite(QWidget *page)
{
    QPalette palette = page->palette();
    // The Window colour paints only because of setAutoFillBackground below; without it the page
    // would stay transparent.
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
}

ShellPage *makePage(const std::function<ShellPage *(QWidget *)> &factory, QWidget *parent)
{
    // A missing factory and a factory that returns nullptr both give an empty ShellPage, so
    // callers always get a page.
    ShellPage *page = factory ? factory(parent) : nullptr;
    return page ? page : new ShellPage(parent);
}

} // namespace

TtvnMainFrm::TtvnMainFrm(MainWindowParts parts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), FParts(std::move(parts))
{
    TakeStartTick();
    setObjectName(QStringLiteral("tvnMainFrm"));
    setWindowTitle(QStringLiteral("Tovarin"));
    setFixedSize(kWidth, kHeight);
    setFont(UiFont(14));

    createTopBar();
    createPages();
    createBottomBar();

    // The tool box button is the selected page button from the start.
    btnToolBox->setDefaultDown(true);

    // The window is centred on the primary screen's available area; for example, an area of 1920
    // by 1040 at (0,0) puts it at ((1920-899)/2, (1040-630)/2) = (510, 205).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }

    tmrThreadUpdate = new QTimer(this);
    tmrThreadUpdate->setObjectName(QStringLiteral("tmrThreadUpdate"));
    // The timer fires only once, because tmrThreadUpdateTimer stops it first; the thread therefore
    // starts three seconds after construction.
    tmrThreadUpdate->setInterval(3000);
    connect(tmrThreadUpdate, &QTimer::timeout, this,
            [this] { guard(&TtvnMainFrm::tmrThreadUpdateTimer); });
    tmrThreadUpdate->start();
}

TtvnMainFrm::~TtvnMainFrm()
{
    tmrThreadUpdate->stop();
    // 1. The usage report: waits at most for its time-outs, swallows every failure.
    try {
        if (FParts.sendUsageReport)
            FParts.sendUsageReport();
    } catch (...) {
    }
    // 2. The skin window.
    delete FSkinFrm;
    // The window is deleted here, before the base destructor frees the children, and the pointer
    // is nulled so FSkinFrm never points at freed memory.
    FSkinFrm = nullptr;
    // 3. The weather page's month-week list.
    if (FrameWeatherGlassfrme1)
        FrameWeatherGlassfrme1->FreeMonthWeekList();
    // 4. The update thread: ask it to end, wait a few seconds for it, free it. Messages it
    // posted before are dropped with the window. A thread stuck in a call that ignores the
    // request is left to the process's end rather than holding the window open.
    if (FThreadUpdate) {
        if (!FThreadUpdate->isFinished()) {
            // requestInterruption only works if run() checks it, and quit only ends an event loop,
            // so wait may return at the deadline with the thread still running.
            FThreadUpdate->requestInterruption();
            FThreadUpdate->quit();
            FThreadUpdate->wait(QDeadlineTimer(kThreadStopWaitMs));
        }
        if (FThreadUpdate->isFinished()) {
            delete FThreadUpdate;
        } else {
            // A thread still running loses its parent, so no parent deletes a live QThread;
            // deleteLater frees it once it finishes.
            FThreadUpdate->setParent(nullptr);
            QObject::connect(FThreadUpdate, &QThread::finished, FThreadUpdate,
                             &QObject::deleteLater);
        }
        FThreadUpdate = nullptr;
    }
}

// ---- construction --------------------------------------------------------------------------

TKVSpeedButton *TtvnMainFrm::pageButton(const QString &name, int x, const QString &caption)
{
    auto *button = new TKVSpeedButton(pnlTop);
    button->setObjectName(name);
    button->setGeometry(x, 32, 85, 85);
    button->setCaption(caption);
    button->setButtonLayout(TKVSpeedButton::blGlyphTop);
    button->setGroupIndex(1);
    button->setDrawFrame(true);
    button->setFont(UiFont(14));
    button->setPalette(whiteText(button->palette()));
    return button;
}

TKVSpeedButton *TtvnMainFrm::windowButton(const QString &name, int x)
{
    auto *button = new TKVSpeedButton(pnlTop);
    button->setObjectName(name);
    // Window buttons are 32 by 35 at the top edge of the bar, with no caption and no group.
    button->setGeometry(x, 1, 32, 35);
    button->setButtonLayout(TKVSpeedButton::blGlyphLeft);
    button->setDrawFrame(true);
    return button;
}

void TtvnMainFrm::createTopBar()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setGeometry(0, 0, kWidth, kTopHeight);

    imgtop = new QLabel(pnlTop);
    imgtop->setObjectName(QStringLiteral("imgtop"));
    imgtop->setGeometry(pnlTop->rect());
    imgtop->setScaledContents(true);
    // The stretched bar picture is a drag handle for the whole window, through the shared
    // TWindowDrag.
    WindowDrag()->Watch(imgtop);

    cxLabel1 = new QLabel(QStringLiteral("Tovarin"), pnlTop);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setFont(UiFont(14));
    cxLabel1->setPalette(whiteText(cxLabel1->palette()));
    cxLabel1->move(6, 5);
    cxLabel1->adjustSize();
    // The caption lies on the bar picture: dragging over it moves the window as well.
    cxLabel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    btnToolBox = pageButton(QStringLiteral("btnToolBox"), 10, QStringLiteral("工具箱"));
    btnBuildSelect = pageButton(QStringLiteral("btnBuildSelect"), 97, QStringLiteral("建筑精选"));
    btnWeather = pageButton(QStringLiteral("btnWeather"), 184, QStringLiteral("晴雨表"));
    btnPlay = pageButton(QStringLiteral("btnPlay"), 271, QStringLiteral("游戏娱乐"));
    btnNet = pageButton(QStringLiteral("btnNet"), 354, QStringLiteral("网站导航"));
    btnLink = pageButton(QStringLiteral("btnLink"), 445, QStringLiteral("合作联系"));
    btnskin = windowButton(QStringLiteral("btnskin"), 799);
    btnMin = windowButton(QStringLiteral("btnMin"), 832);
    btnClose = windowButton(QStringLiteral("btnClose"), 865);
    btnskin->setToolTip(QStringLiteral("皮肤设置"));
    btnMin->setToolTip(QStringLiteral("最小化"));
    btnClose->setToolTip(QStringLiteral("关闭"));
    // They show only a picture: say what they do.
    btnskin->setAccessibleName(QStringLiteral("设置皮肤"));
    btnMin->setAccessibleName(QStringLiteral("最小化"));
    btnClose->setAccessibleName(QStringLiteral("关闭"));
    // Tab walks the bar left to right.
    TKVSpeedButton *const order[] = {btnToolBox, btnBuildSelect, btnWeather, btnPlay, btnNet,
                                     btnLink,    btnskin,        btnMin,     btnClose};
    // Each button is paired with the next, from btnToolBox then btnBuildSelect to btnMin then
    // btnClose: eight calls for nine buttons.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    const auto onClick = [this](TKVSpeedButton *button, void (TtvnMainFrm::*handler)()) {
        // Each page button's handler runs inside guard, so an AppError or std::exception becomes
        // an error report instead of escaping the slot.
        connect(button, &TKVSpeedButton::clicked, this, [this, handler] { guard(handler); });
    };
    onClick(btnToolBox, &TtvnMainFrm::btnToolBoxClick);
    onClick(btnBuildSelect, &TtvnMainFrm::btnBuildSelectClick);
    onClick(btnWeather, &TtvnMainFrm::btnWeatherClick);
    onClick(btnPlay, &TtvnMainFrm::btnPlayClick);
    onClick(btnNet, &TtvnMainFrm::btnNetClick);
    onClick(btnLink, &TtvnMainFrm::btnLinkClick);
    onClick(btnskin, &TtvnMainFrm::ShowSkinWindow);
    // Minimise and close connect straight to QWidget, with no guard.
    connect(btnMin, &TKVSpeedButton::clicked, this, &QWidget::showMinimized);
    connect(btnClose, &TKVSpeedButton::clicked, this, &QWidget::close);

    img1 = new QLabel(pnlTop);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(726, 51, 171, 64);
    img1->setPixmap(BuiltinPicture(QStringLiteral("logo_img1.png")));
}

void TtvnMainFrm::createPages()
{
    PageShow = new QStackedWidget(this);
    PageShow->setObjectName(QStringLiteral("PageShow"));
    // The page area starts under the top bar at y 118 and is 630 - 118 - 29 = 483 high.
    PageShow->setGeometry(0, kTopHeight, kWidth, kHeight - kTopHeight - kBottomHeight);

    frmToolBox = makePage(FParts.toolBox, PageShow);
    frmToolBox->setObjectName(QStringLiteral("frmToolBox"));
    PageShow->addWidget(frmToolBox);
    // The other pages are built on their first visit, or when the program is idle after the
    // first painting: a plain white stand-in holds each one's place until then.
    for (const char *name : {"FrameWeatherGlassfrme1", "frmGameBox1", "WebGuideFrme1"}) {
        auto *standIn = new QWidget(PageShow);
        standIn->setObjectName(QLatin1String(name));
        makeWhite(standIn);
        PageShow->addWidget(standIn);
    }

    pnlContract = new QWidget(PageShow);
    pnlContract->setObjectName(QStringLiteral("pnlContract"));
    makeWhite(pnlContract);
    ContractFrme1 = new TContractFrme(pnlContract);
    ContractFrme1->setGeometry(258, 57, 471, 387);
    img2 = new QLabel(pnlContract);
    img2->setObjectName(QStringLiteral("img2"));
    img2->setGeometry(727, 359, 170, 100);
    PageShow->addWidget(pnlContract);
}

ShellPage *TtvnMainFrm::EnsurePage(Page APage)
{
    ShellPage **slot = nullptr;
    const std::function<ShellPage *(QWidget *)> *factory = nullptr;
    QString name;
    bool white = true;
    switch (APage) {
    case pgWeather:
        slot = &FrameWeatherGlassfrme1;
        factory = &FParts.weather;
        name = QStringLiteral("FrameWeatherGlassfrme1");
        break;
    case pgGames:
        slot = &frmGameBox1;
        factory = &FParts.games;
        name = QStringLiteral("frmGameBox1");
        // The games page keeps its own background; the other built pages are painted white.
        white = false;
        break;
    case pgWebGuide:
        slot = &WebGuideFrme1;
        factory = &FParts.webGuide;
        name = QStringLiteral("WebGuideFrme1");
        break;
    default:
        // Pages without a factory are returned as they are found; the contact panel is a plain
        // QWidget, so the cast gives nullptr for it.
        return qobject_cast<ShellPage *>(PageShow->widget(APage));
    }
    // The page is already built: every later call returns the same page.
    if (*slot)
        return *slot;
    ShellPage *page = makePage(*factory, PageShow);
    page->setObjectName(name);
    if (white)
        makeWhite(page);
    QWidget *standIn = PageShow->widget(APage);
    const bool current = PageShow->currentIndex() == APage;
    PageShow->insertWidget(APage, page);
    if (current)
        PageShow->setCurrentWidget(page);
    PageShow->removeWidget(standIn);
    delete standIn;
    *slot = page;
    return page;
}

void TtvnMainFrm::BuildPagesWhenIdle()
{
    // One page per turn of the loop, so input and painting go on between them.
    for (const Page page : {pgWeather, pgGames, pgWebGuide}) {
        if (PageShow->widget(page) && !qobject_cast<ShellPage *>(PageShow->widget(page))) {
            QTimer::singleShot(0, this, [this, page] {
                guard([this, page] { EnsurePage(page); });
                // The page's own preparation in a turn of its own.
                QTimer::singleShot(0, this, [this, page] {
                    guard([this, page] { EnsurePage(page)->PrepareWhenIdle(); });
                    // This call sits outside the guard, so the search goes on even when
                    // PrepareWhenIdle fails.
                    BuildPagesWhenIdle();
                });
            });
            return;
        }
    }
}

void TtvnMainFrm::createBottomBar()
{
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setGeometry(0, kHeight - kBottomHeight, kWidth, kBottomHeight);
    // Both the panel and the full-size picture on it are watched. The version label above them
    // lets the mouse through, while the update link takes it.
    WindowDrag()->Watch(pnlBottom);

    imgbottom = new QLabel(pnlBottom);
    imgbottom->setObjectName(QStringLiteral("imgbottom"));
    imgbottom->setGeometry(pnlBottom->rect());
    imgbottom->setScaledContents(true);
    WindowDrag()->Watch(imgbottom);

    Label2 = new QLabel(pnlBottom);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(UiFont(14));
    Label2->setPalette(whiteText(Label2->palette()));
    Label2->setGeometry(11, 6, 140, 20);
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label3 = new TKvUrlLabel(QStringLiteral("检测更新"), pnlBottom);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(UiFont(14));
    Label3->setPalette(whiteText(Label3->palette()));
    Label3->move(157, 6);
    Label3->resize(Label3->sizeHint().width() + 2, 20);
    Label3->setCursor(Qt::PointingHandCursor);
    connect(Label3, &TKvUrlLabel::clicked, this,
            [this] { guard([this] { UpdateOnline(this, false); }); });
}

// ---- showing -------------------------------------------------------------------------------

namespace {
// The bar buttons' pictures in System/Skin/ModelButtons, left to right.
constexpr const char *kGlyphNames[] = {"ToolBox", "BuildSelect", "Weather",    "Play",       "Net",
                                       "Link",    "SkinButton",  "MiniButton", "CloseButton"};

QString glyphFile(const char *name)
{
    return ProgramPath(QStringLiteral("System/Skin/ModelButtons/") + QLatin1String(name)
                       + QStringLiteral(".png"));
}
} // namespace

QStringList TtvnMainFrm::FirstPaintPictures()
{
    // Lists the eleven picture files the first showing reads: the stored skin's picture, the logo,
    // and the nine button pictures in kGlyphNames order.
    QStringList files{SkinPictureFile(ReadSkinIndex()),
                      BuiltinPicturePath(QStringLiteral("logo_img1.png"))};
    for (const char *name : kGlyphNames)
        files.append(glyphFile(name));
    return files;
}

void TtvnMainFrm::SetModelButtonGlyphs(QStringList &errors)
{
    TKVSpeedButton *const buttons[] = {btnToolBox, btnBuildSelect, btnWeather, btnPlay, btnNet,
                                       btnLink,    btnskin,        btnMin,     btnClose};
    // The two arrays must stay the same length, so each button gets the name at its own index.
    static_assert(std::size(buttons) == std::size(kGlyphNames));
    for (size_t i = 0; i < std::size(buttons); ++i) {
        TKVSpeedButton *const button = buttons[i];
        const QString picture = QLatin1String(kGlyphNames[i]) + QStringLiteral(".png");
        try {
            // A setGlyph that throws still reaches the built-in check below, so one bad file costs
            // only its own picture.
            button->setGlyph(glyphFile(kGlyphNames[i]));
        } catch (const AppError &error) {
            errors.append(error.message());
        }
        // No usable file: the picture built into the window.
        if (button->GlyphPicture().isNull())
            button->setBuiltinGlyph(BuiltinPicture(QStringLiteral("btn_") + picture));
    }
}

void TtvnMainFrm::FirstShow()
{
    // A broken picture keeps the built-in one and is reported once the window is up; the rest
    // of the showing still runs.
    QStringList errors;
    SetModelButtonGlyphs(errors);
    try {
        LoadSkinPicture(ReadSkinIndex(), imgtop, imgbottom);
    } catch (const AppError &error) {
        errors.append(error.message());
    }
    // This is checked after the try, so both a failed load and a load that left no picture fall
    // back to the default skin.
    if (imgtop->pixmap().isNull())
        ApplySkinPicture(BuiltinPicture(QStringLiteral("skin_default.png")), imgtop, imgbottom);
    // The tool box page shows with its tiles; its first initialisation (share pictures, the
    // automatic login, the headlines) follows the first painting.
    ShowPageOnly(PageShow, pgToolBox);
    Label2->setText(VersionCaption());
    DisableContextMenu(img1);
    DisableContextMenu(img2);
    if (!errors.isEmpty())
        reportError(errors.join(QLatin1Char('\n')), true);
}

void TtvnMainFrm::guard(const std::function<void()> &action)
{
    // Only AppError and std::exception are caught here; anything else leaves the slot.
    try {
        action();
    } catch (const AppError &error) {
        reportError(error.message(), false);
    } catch (const std::exception &error) {
        // what() is a narrow string, so it is read as local 8-bit text.
        reportError(QString::fromLocal8Bit(error.what()), false);
    }
}

void TtvnMainFrm::guard(void (TtvnMainFrm::*handler)())
{
    guard([this, handler] { (this->*handler)(); });
}

void TtvnMainFrm::reportError(const QString &message, bool deferred)
{
    // A showError from the parts takes every report at once, deferred or not.
    if (FParts.showError) {
        FParts.showError(message);
        return;
    }
    if (!deferred) {
        ShowAppError(this, message);
        return;
    }
    // Not from inside the show: the box would run its loop before the window is painted.
    QTimer::singleShot(0, this, [this, message] { ShowAppError(this, message); });
}

void TtvnMainFrm::showEvent(QShowEvent *event)
{
    // FbShown makes FirstShow run on the first show only, before the base handler.
    if (!FbShown) {
        FbShown = true;
        FirstShow();
    }
    QWidget::showEvent(event);
}

// ---- page buttons --------------------------------------------------------------------------

void TtvnMainFrm::btnToolBoxClick()
{
    ShowPageOnly(PageShow, pgToolBox);
    frmToolBox->IniData();
}

void TtvnMainFrm::btnBuildSelectClick()
{
    const QString name = platform::programFileName(QStringLiteral("kvNews"));
    const QString viewer = ExecutablePath(QStringLiteral("system/") + name);
    // The viewer opens only when its file exists and it is not already running; otherwise the
    // click does nothing.
    if (QFileInfo(viewer).isFile() && !IsProcessRunning(name))
        ShellOpen(viewer);
}

void TtvnMainFrm::btnWeatherClick()
{
    EnsurePage(pgWeather);
    ShowPageOnly(PageShow, pgWeather);
    // EnsurePage above has filled FrameWeatherGlassfrme1, so the pointer is set here; FbSecondInit
    // limits InitData to the first click.
    if (!FbSecondInit) {
        FrameWeatherGlassfrme1->InitData();
        FbSecondInit = true;
    }
}

void TtvnMainFrm::btnPlayClick()
{
    EnsurePage(pgGames);
    ShowPageOnly(PageShow, pgGames);
}

void TtvnMainFrm::btnNetClick()
{
    EnsurePage(pgWebGuide);
    ShowPageOnly(PageShow, pgWebGuide);
    // EnsurePage has set WebGuideFrme1 just above; IniData runs on every click.
    WebGuideFrme1->IniData();
}

void TtvnMainFrm::btnLinkClick()
{
    // The page's pictures are read when it is first shown.
    if (img2->pixmap().isNull())
        img2->setPixmap(BuiltinPicture(QStringLiteral("logo_img2.png")));
    ShowPageOnly(PageShow, pgContact);
    ContractFrme1->InitData();
}

// ---- skins ---------------------------------------------------------------------------------

void TtvnMainFrm::ShowSkinWindow()
{
    // The skin window is created once and kept; later clicks only show it, raise it and activate
    // it. Its preview callback feeds the clicked thumbnail into both bars.
    if (!FSkinFrm) {
        FSkinFrm = new TSetSkinFrm(this);
        FSkinFrm->setSkinShow([this](QLabel *thumbnail) { PreviewSkin(thumbnail); });
    }
    FSkinFrm->show();
    FSkinFrm->raise();
    FSkinFrm->activateWindow();
}

void TtvnMainFrm::PreviewSkin(QLabel *thumbnail)
{
    ApplySkinPicture(thumbnail->pixmap(), imgtop, imgbottom);
    // The caption and the logo lie over the bar picture and are repainted along with it.
    cxLabel1->update();
    img1->update();
}

// ---- timer, messages, dragging -------------------------------------------------------------

void TtvnMainFrm::tmrThreadUpdateTimer()
{
    // The timer stops on its first timeout. Even if this ran again, the FThreadUpdate check would
    // skip a second thread and only the update check would repeat.
    tmrThreadUpdate->stop();
    if (!FThreadUpdate) {
        FThreadUpdate = FParts.updateThread ? FParts.updateThread(this) : nullptr;
        if (!FThreadUpdate)
            FThreadUpdate = new PlaceholderUpdateThread();
        FThreadUpdate->start();
    }
    // The automatic update check (true), after the thread has started.
    UpdateOnline(this, true);
}

bool TtvnMainFrm::event(QEvent *event)
{
    // The first paint event schedules, for the next turn of the loop, the tool box's first IniData
    // and the idle building of the other pages. FPagesScheduled keeps later paints from doing this
    // again, and the paint itself still falls through to the base handler.
    if (event->type() == QEvent::Paint && !FPagesScheduled) {
        FPagesScheduled = true;
        QTimer::singleShot(0, this, [this] {
            // Painted: a picture read ahead and not asked for by now never will be.
            platform::dropPreloadedPngs();
            guard([this] { frmToolBox->IniData(); });
            BuildPagesWhenIdle();
        });
    }
    // The custom event types WM_NEWSUPDATED and WM_WEBGUIDEUPDATED are handled here and never
    // passed on to the base.
    if (event->type() == QEvent::Type(WM_NEWSUPDATED)) {
        guard([this] { frmToolBox->InitNews(); });
        return true;
    }
    if (event->type() == QEvent::Type(WM_WEBGUIDEUPDATED)) {
        // A web guide page not built yet reads the new list when it is.
        if (WebGuideFrme1)
            guard([this] { WebGuideFrme1->InitWebGuide(); });
        return true;
    }
    return QWidget::event(event);
}

TWindowDrag *TtvnMainFrm::WindowDrag()
{
    // The top and bottom bars move the window.
    if (!FDrag)
        FDrag = new TWindowDrag(this, [this] { emit systemMoveStarted(); });
    return FDrag;
}
