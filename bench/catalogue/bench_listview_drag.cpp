// Cost of one mouse move while a tile is dragged, repaint included, against painting a single
// tile once (picture, hover frame, delete button and caption, no cache).

#include "ListViewBench.h"
#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/ViewItem.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(0x3B, 0xAC, 0xFB));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(16, 16, 32, 32));
    }
    const QString pictureFile = QDir(dir.path()).filePath("tool.png");
    picture.save(pictureFile);

    TKVListView view;
    view.SetColCount(7);
    view.SetRowCount(4);
    view.SetViewItemWith(90);
    view.SetViewItemHeight(105);
    view.resize(649, 459);
    view.BeginUpdate();
    for (int i = 0; i < 28; ++i)
        view.AddItem(QStringLiteral("钢筋计算%1").arg(i), nullptr)->setImageFile(pictureFile);
    view.EndUpdate();
    view.move(100, 100);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.SetEditing(true);
    app.processEvents();

    // Baseline: one tile painted from scratch, as it looks under the mouse in edit mode.
    TViewItem *sample = view.item(3);
    QImage tileImage(sample->BoundsRect().size(), QImage::Format_ARGB32_Premultiplied);
    auto paintOneTile = [&] {
        tileImage.fill(Qt::transparent);
        QPainter painter(&tileImage);
        sample->Paint(painter);
    };

    // Press a tile in the middle, start the drag, then sweep it around inside the view so that
    // it crosses its neighbours but never reaches an edge (no page flip).
    TViewItem *dragged = view.item(10);
    const QPoint start = dragged->BoundsRect().center();
    sendMouse(&view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, start + QPoint(10, 0), Qt::LeftButton);
    app.processEvents();
    if (!dragged->IsDragging()) {
        std::fprintf(stderr, "the tile did not start dragging\n");
        return 1;
    }
    int step = 0;
    auto dragMove = [&] {
        ++step;
        const int x = 150 + (step * 3) % 340;
        const int y = 120 + (step * 2) % 200;
        sendMouse(&view, QEvent::MouseMove, QPoint(x, y), Qt::LeftButton);
        app.processEvents();   // the repaint of the dirty area and its flush
    };
    const auto [perMove, tilePaint] =
        ListViewBench::interleavedMedians(31, 100, dragMove, 100, paintOneTile);
    sendMouse(&view, QEvent::MouseButtonRelease, start, Qt::NoButton);

    ListViewBench::report("one drag move with repaint", perMove, "one tile painted", tilePaint,
                          2.0);
    return 0;
}
