#pragma once

// Helpers shared by the tile view tests: real-looking tile pictures and a shown view.

#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/ViewItem.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

namespace ListViewTest {

inline const QStringList &chineseCaptions()
{
    static const QStringList captions = {
        QStringLiteral("计算器"),   QStringLiteral("记事本"),   QStringLiteral("钢筋计算"),
        QStringLiteral("混凝土配比"), QStringLiteral("工程量"),   QStringLiteral("土方计算"),
        QStringLiteral("测量工具"), QStringLiteral("单位换算"), QStringLiteral("图纸查看"),
        QStringLiteral("安全手册"), QStringLiteral("材料价格"), QStringLiteral("施工日志"),
        QStringLiteral("模板计算"), QStringLiteral("砂浆配合比"), QStringLiteral("预算软件"),
        QStringLiteral("脚手架"),   QStringLiteral("水电计算"), QStringLiteral("天气查询"),
        QStringLiteral("地图导航"), QStringLiteral("质量验收"), QStringLiteral("规范查询"),
        QStringLiteral("进度计划"), QStringLiteral("资料管理"), QStringLiteral("造价软件"),
        QStringLiteral("结构计算"), QStringLiteral("放样工具"), QStringLiteral("坐标换算"),
        QStringLiteral("考勤记录"), QStringLiteral("扑克游戏"), QStringLiteral("中国象棋")};
    return captions;
}

// An app-icon-like picture: a rounded square with a gradient and a white sign.
inline QImage iconImage(const QSize &size, int hue)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, QColor::fromHsv(hue % 360, 150, 250));
    gradient.setColorAt(1, QColor::fromHsv(hue % 360, 230, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    const qreal radius = qMin(r.width(), r.height()) / 5;
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p.setBrush(QColor(255, 255, 255, 230));
    const QRectF inner = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4,
                                    -r.height() / 4);
    switch (hue / 30 % 3) {
    case 0:
        p.drawEllipse(inner);
        break;
    case 1: {
        QPainterPath path;
        path.moveTo(inner.center().x(), inner.top());
        path.lineTo(inner.right(), inner.bottom());
        path.lineTo(inner.left(), inner.bottom());
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    default:
        p.drawRoundedRect(inner, 3, 3);
        break;
    }
    return image;
}

inline QString writeImage(const QDir &dir, const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A solid picture, for pixel checks.
inline QImage solidImage(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The view as the tool box page sets it up: 649 x 459, 7 x 4 tiles of 90 x 105.
inline void setUpToolBoxView(TKVListView &view)
{
    view.SetColCount(7);
    view.SetRowCount(4);
    view.SetViewItemWith(90);
    view.SetViewItemHeight(105);
    view.resize(649, 459);
}

// Shows a window away from the cursor, which is parked at (0, 0): a window shown under the
// cursor gets an Enter without a Leave.
inline bool showAwayFromCursor(QWidget &window)
{
    QCursor::setPos(0, 0);
    window.move(200, 150);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

inline void fill(TKVListView &view, int n)
{
    view.BeginUpdate();
    for (int i = 0; i < n; ++i)
        view.AddItem(QStringLiteral("T%1").arg(i), nullptr);
    view.EndUpdate();
}

inline QPoint centre(const TViewItem *tile)
{
    return tile->BoundsRect().center();
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace ListViewTest
