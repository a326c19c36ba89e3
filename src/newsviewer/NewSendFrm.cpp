#include "newsviewer/NewSendFrm.h"

#include "core/CoreCommon.h"
#include "newsviewer/Guarded.h"
#include "newsviewer/LinkLabel.h"
#include "platform/gui/ShellOpen.h"
#include "platform/core/UiFontFamilies.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <type_traits>

namespace {

constexpr int kClientWidth = 702;
constexpr int kClientHeight = 411;
// Wider than the window, so the page's vertical scroll bar lies beyond the right edge.
constexpr int kWebWidth = 721;
constexpr int kTimerMs = 5000;

// Body of the page without scroll bars, margin or border. Any failure (no document yet, no
// body, a document that is not HTML) ends the script quietly and skips the remaining steps.
const QString kPageStyleScript = QStringLiteral("(function () {"
                                                "  try {"
                                                "    var body = document.body;"
                                                "    body.setAttribute('scroll', 'no');"
                                                "    body.style.margin = '0px';"
                                                "    body.style.borderStyle = 'none';"
                                                "  } catch (e) {}"
                                                "})();");

// QSettings hands a value holding commas back as the list of its parts.
QString settingsText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return VariantToText(value);
}

QFont noticeFont()
{
    QFont font;
    font.setFamilies(platform::uiFontFamilies());
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

QWidget *whitePanel(const char *name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(0, 0, kClientWidth, kClientHeight);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    return panel;
}

template<class Label>
Label *noticeLabel(const char *name, const QString &text, int x, int y, QWidget *parent)
{
    auto *label = new Label(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(noticeFont());
    if constexpr (std::is_same_v<Label, QLabel>) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(pal);
    } else {
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
    }
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The engine reports an address in its normal form: the default port dropped, an empty path
// as "/", dot segments resolved. The news address is put in the same form before comparing.
QUrl normalAddress(QUrl url)
{
    if ((url.scheme() == QLatin1String("http") && url.port() == 80)
        || (url.scheme() == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    if (!url.host().isEmpty() && url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.adjusted(QUrl::NormalizePathSegments);
}

} // namespace

TNewSendFrm::TNewSendFrm(const QString &settingsFile, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint)
    , FIniFile(settingsFile)
{
    setObjectName(QStringLiteral("NewSendFrm"));
    setFixedSize(kClientWidth, kClientHeight);

    Panel1 = whitePanel("Panel1", this);
    NewsWeb = new QWebEngineView(Panel1);
    NewsWeb->setObjectName(QStringLiteral("NewsWeb"));
    NewsWeb->setAccessibleName(QStringLiteral("建筑精选"));
    NewsWeb->setGeometry(0, 0, kWebWidth, kClientHeight);

    Panel2 = whitePanel("Panel2", this);
    Image2 = new QLabel(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAccessibleName(QStringLiteral("网络未连接"));
    Image2->setGeometry(136, 96, 129, 145);
    Image2->setPixmap(QPixmap(QStringLiteral(":/newsviewer/news_offline.png")));
    Label2 = noticeLabel<QLabel>("Label2", QStringLiteral("网络不给力，请检查网络连接。"), 312, 128,
                                 Panel2);
    Label5 = noticeLabel<QLabel>("Label5", QStringLiteral("您可以点击"), 312, 168, Panel2);
    Label7 = noticeLabel<TLinkLabel>("Label7", QStringLiteral("刷新"), 393, 168, Panel2);
    Label8 = noticeLabel<QLabel>("Label8", QStringLiteral("或稍后再试。"), 429, 168, Panel2);
    connect(Label7, &TLinkLabel::clicked, this,
            [this] { newsviewer::guarded(this, [this] { Label4Click(); }); });

    // Headlines and the lead story open new windows (target=_blank): they go to the user's
    // browser through the tiles' opener, http(s) only, and only when the user clicked.
    connect(NewsWeb->page(), &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest &request) {
                const QUrl url = request.requestedUrl();
                if (request.isUserInitiated() && platform::isWebAddress(url))
                    platform::shellOpen(url.toString(QUrl::FullyEncoded));
            });
    connect(NewsWeb, &QWebEngineView::loadStarted, this, [this] { FbLoading = true; });
    connect(NewsWeb, &QWebEngineView::loadFinished, this, [this](bool ok) {
        FbLoading = false;
        FbLoadOk = ok;
        newsviewer::guarded(this, [this, ok] { NewsWebDocumentComplete(NewsWeb->url(), ok); });
    });

    tmrInternet = new QTimer(this);
    tmrInternet->setObjectName(QStringLiteral("tmrInternet"));
    tmrInternet->setInterval(kTimerMs);
    connect(tmrInternet, &QTimer::timeout, this,
            [this] { newsviewer::guarded(this, [this] { tmrInternetTimer(); }); });

    if (const QScreen *where = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        where->availableGeometry()));

    newsviewer::guarded(this, [this] { InitNewsPage(); });
    tmrInternet->start();
}

TNewSendFrm::~TNewSendFrm() = default;

void TNewSendFrm::InitNewsPage()
{
    const QString path = ReadNewsPath();
    // An empty address leaves the view empty.
    if (!path.isEmpty())
        NewsWeb->load(QUrl(path));
    setWindowTitle(settingsText(ReadSettingsValue(FIniFile, QStringLiteral("Title"),
                                                  QStringLiteral("KVMessage"), QString())));
    ShowNewsPage(IsNewsReachable());
}

QString TNewSendFrm::ReadNewsPath() const
{
    return settingsText(
        ReadSettingsValue(FIniFile, QStringLiteral("NewsPath"), QStringLiteral("path"), QString()));
}

bool TNewSendFrm::IsNewsReachable()
{
    const QString path = ReadNewsPath();
    if (path.isEmpty())
        return false;
    return FProbe.canConnect(QUrl(path, QUrl::StrictMode), CheckTimeoutMs);
}

void TNewSendFrm::SetPageStyle()
{
    NewsWeb->page()->runJavaScript(kPageStyleScript);
}

void TNewSendFrm::NewsWebDocumentComplete(const QUrl &URL, bool ok)
{
    // A failed load shows the engine's own error page, which is not the news page.
    if (!ok)
        return;
    const QString path = ReadNewsPath();
    // Pages reached by a redirect keep their own look.
    if (!path.isEmpty() && normalAddress(URL) == normalAddress(QUrl(path)))
        SetPageStyle();
}

void TNewSendFrm::tmrInternetTimer()
{
    // The timer only ever takes the page away; the way back is 刷新. While the notice shows, a
    // check could change nothing, so none holds the window.
    if (!Panel1->isHidden() && !IsNewsReachable())
        ShowNewsPage(false);
}

void TNewSendFrm::Label4Click()
{
    if (!IsNewsReachable()) {
        ShowNewsPage(false);
        return;
    }
    ShowNewsPage(true);
    // The server answers again: a page whose load failed would still show the engine's error
    // page, so it is loaded anew.
    if (!FbLoading && !FbLoadOk) {
        const QString path = ReadNewsPath();
        if (!path.isEmpty())
            NewsWeb->load(QUrl(path));
    }
}

void TNewSendFrm::ShowNewsPage(bool page)
{
    Panel1->setVisible(page);
    Panel2->setVisible(!page);
}
