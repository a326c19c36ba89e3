/*
 * Builds and fills the news panel inside a panel the page hands in. CreateNewsPanel makes the
 * heading bar and twelve empty headline labels, once, and FillNewsPanel calls it before putting
 * title and address pairs into lbl1 to lbl12. InitNewsPanel reads those pairs through the tools
 * manager's GetNews.
 */
#include "online/ui/NewsPanel.h"

#include "catalogue/logic/ToolsMgr.h"
#include "online/service/ServicePage.h"
#include "online/ui/LinkLabels.h"
#include "online/ui/SoftEdgePanel.h"
#include "shell/Common.h"
#include "shell/KvUrlLabel.h"
#include "shell/UiFont.h"

#include <QLabel>

namespace {

constexpr int kHeadlines = 12;

QString NewsPageAddress()
{
    return ServicePageUrl(QStringLiteral("/NewClass.aspx"));
}

} // namespace

void CreateNewsPanel(QWidget *pnlNews)
{
    // The heading bar's name serves as the made-already mark: the labels are made together with
    // it, so a second call makes no duplicates.
    if (pnlNews->findChild<QWidget *>(QStringLiteral("pnlMoreInfo")))
        return;

    auto *pnlMoreInfo = new TSoftEdgePanel(pnlNews);
    pnlMoreInfo->setObjectName(QStringLiteral("pnlMoreInfo"));
    // The bar takes the width pnlNews has now and does not follow later resizes.
    pnlMoreInfo->setGeometry(0, 0, pnlNews->width(), 32);

    auto *lblNews = new QLabel(QStringLiteral("最新资讯"), pnlMoreInfo);
    lblNews->setObjectName(QStringLiteral("lblNews"));
    lblNews->setGeometry(6, 2, 63, 29);
    lblNews->setFont(UiFont(14));
    QPalette red = lblNews->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblNews->setPalette(red);

    auto *lblNewMore = new TKvUrlLabel(QStringLiteral("更多"), pnlMoreInfo);
    lblNewMore->setObjectName(QStringLiteral("lblNewMore"));
    lblNewMore->setGeometry(211, 4, 31, 18);
    lblNewMore->setFont(UiFont(14));
    lblNewMore->setToolTip(QStringLiteral("更多资讯"));
    lblNewMore->setAccessibleName(QStringLiteral("更多资讯"));
    lblNewMore->setUrl(NewsPageAddress());

    // Rows are 23 pixels apart from y 41, so the twelfth label starts at 41 + 23 × 11 = 294.
    for (int n = 1; n <= kHeadlines; ++n)
        CreateListLabel(QStringLiteral("lbl%1").arg(n), QRect(7, 41 + 23 * (n - 1), 221, 13),
                        pnlNews)
            ->show();
    // The panel may be on screen already: controls added to a shown widget stay hidden unless
    // shown themselves.
    pnlMoreInfo->show();
}

void FillNewsPanel(QWidget *pnlNews, const QStringList &AUrlList)
{
    CreateNewsPanel(pnlNews);
    // The service address is a setting, read when it is used.
    if (auto *more = pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lblNewMore")))
        more->setUrl(NewsPageAddress());
    // Pairs past the twelfth find no label and are skipped by FillUrlLabels.
    FillUrlLabels(pnlNews, QStringLiteral("lbl"), AUrlList);
}

void InitNewsPanel(QWidget *pnlNews, const TToolsMgr &AToolsMgr)
{
    QStringList urls;
    AToolsMgr.GetNews(urls);
    FillNewsPanel(pnlNews, urls);
}
