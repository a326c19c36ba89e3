/*
 * Builds the web guide page as four link boxes stacked from top to bottom, each a TSoftEdgePanel
 * with a bold heading and a grid of empty link labels laid out from kBoxes. Layout gives the first
 * three boxes their fixed heights and the last whatever remains of frameArea, and runs again on
 * every resize. IniData fills the labels once from the tools manager's GetWebGuide, matching each
 * list to its box by label prefix.
 */
#include "online/ui/WebGuideFrme.h"

#include "catalogue/logic/ToolsMgr.h"
#include "online/ui/LinkLabels.h"
#include "online/ui/SoftEdgePanel.h"
#include "shell/Common.h"

#include <QLabel>

namespace {

struct LinkBox
{
    const char *panel;
    const char *heading;
    const char *headingName;
    const char *prefix;
    int height; // 0: the rest of the page
    int headingTop;
    int links;
    int firstRowTop;
};

// The order of the rows must match the pointer arrays in the constructor and in Layout, which
// index the boxes the same way.
constexpr LinkBox kBoxes[] = {
    {"pnlKV", "Marrel", "lblKv", "lblKV", 106, 9, 21, 35},
    {"pnlKS", "考试", "lblKS", "lblKS", 106, 7, 21, 31},
    {"pnlXH", "协会", "lblXH", "lblXH", 124, 7, 28, 28},
    {"pnlHY", "行业", "lblHY", "lblHY", 0, 7, 28, 27},
};

constexpr int kPerRow = 7;

} // namespace

TWebGuideFrme::TWebGuideFrme(QWidget *parent)
    : ShellPage(parent)
    , FToolsMgr(std::make_unique<TToolsMgr>(ProgramPath(QStringLiteral("System/ToolsConfig.xml")),
                                            ProgramPath(QStringLiteral("System/UserToolsConfig.xml")),
                                            ProgramPath(QStringLiteral("System/NoImage.png"))))
{
    setObjectName(QStringLiteral("WebGuideFrme"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(899, 459);

    TSoftEdgePanel **panels[] = {&pnlKV, &pnlKS, &pnlXH, &pnlHY};
    QLabel **headings[] = {&lblKv, &lblKS, &lblXH, &lblHY};
    // The count of 4 is the number of rows in kBoxes and of entries in both pointer arrays.
    for (int b = 0; b < 4; ++b) {
        const LinkBox &box = kBoxes[b];
        // Only the last box, which runs to the bottom of the page, is made without the soft edge.
        auto *panel = new TSoftEdgePanel(this, /*AEdge=*/b < 3);
        panel->setObjectName(QLatin1String(box.panel));
        panel->setAccessibleName(QString::fromUtf8(box.heading));
        *panels[b] = panel;

        auto *heading = new QLabel(QString::fromUtf8(box.heading), panel);
        heading->setObjectName(QLatin1String(box.headingName));
        heading->setFont(LinkListFont(/*ABold=*/true));
        heading->move(12, box.headingTop);
        heading->adjustSize();
        *headings[b] = heading;

        for (int k = 1; k <= box.links; ++k) {
            // Seven links go in a row, 125 pixels apart: link 9 lands in row 1, column 1, at x 144
            // and y firstRowTop + 23.
            const int row = (k - 1) / kPerRow;
            const int column = (k - 1) % kPerRow;
            CreateListLabel(QLatin1String(box.prefix) + QString::number(k),
                            QRect(19 + 125 * column, box.firstRowTop + 23 * row, 100, 17), panel);
        }
    }
    Layout();
}

TWebGuideFrme::~TWebGuideFrme() = default;

void TWebGuideFrme::Layout()
{
    TSoftEdgePanel *panels[] = {pnlKV, pnlKS, pnlXH, pnlHY};
    int top = 0;
    for (int b = 0; b < 4; ++b) {
        // The heights 106, 106 and 124 add up to 336, so a frame area 459 high leaves 123 for the
        // last box; qMax keeps that height at 0 when the area is shorter than 336.
        const int height
            = kBoxes[b].height > 0 ? kBoxes[b].height : qMax(0, frameArea().height() - top);
        panels[b]->setGeometry(0, top, width(), height);
        top += height;
    }
}

void TWebGuideFrme::resizeEvent(QResizeEvent *event)
{
    Layout();
    ShellPage::resizeEvent(event);
}

void TWebGuideFrme::IniData()
{
    // FFirstInit makes every later call do nothing, so the labels are filled only once.
    if (!FFirstInit)
        return;
    FFirstInit = false;
    InitWebGuide();
}

void TWebGuideFrme::InitWebGuide()
{
    QStringList kv, ks, xh, hy;
    FToolsMgr->GetWebGuide(kv, ks, xh, hy);
    // The prefixes are those of kBoxes, not the heading names; "lblKV" and the heading "lblKv"
    // differ only in case.
    FillUrlLabels(this, QStringLiteral("lblKV"), kv);
    FillUrlLabels(this, QStringLiteral("lblKS"), ks);
    FillUrlLabels(this, QStringLiteral("lblXH"), xh);
    FillUrlLabels(this, QStringLiteral("lblHY"), hy);
}
