#pragma once

#include <QStringList>

class QWidget;
class TToolsMgr;

// The news panel of the tool box page: a heading bar with "最新资讯" and the link "更多" to the
// service's news page, and twelve headline links below it. The page gives its empty panel
// (pnlNews, white, about 244 × 297); these fill it.

// Makes the controls inside `pnlNews`: pnlMoreInfo, lblNews, lblNewMore, lbl1 ... lbl12.
// Does nothing when they are there already.
void CreateNewsPanel(QWidget *pnlNews);
// Reloads the headlines from the news list file of `AToolsMgr` (GetNews); makes the controls
// first when needed. Headlines beyond the twelfth are ignored; labels beyond the list keep
// their texts.
void InitNewsPanel(QWidget *pnlNews, const TToolsMgr &AToolsMgr);
// The same with a list in hand: title, address, title, address ...
void FillNewsPanel(QWidget *pnlNews, const QStringList &AUrlList);
