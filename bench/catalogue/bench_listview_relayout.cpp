// Relayout of 1,000 tiles (7 x 4 per page) against QListView in icon mode laying out the
// same 1,000 items, both shown at the tool box's size.

#include "ListViewBench.h"
#include "catalogue/ui/KVListView.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

// Always returns 0; the 1.0 target is only reported.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kItems = 1000;

    QPixmap icon(64, 64);
    icon.fill(QColor(0x3B, 0xAC, 0xFB));

    // Each page holds 7 tiles across of width 90 and 4 rows of height 105, so 1,000 tiles span
    // many pages.
    TKVListView view;
    view.SetColCount(7);
    view.SetRowCount(4);
    view.SetViewItemWith(90);
    view.SetViewItemHeight(105);
    view.resize(649, 459);
    view.BeginUpdate();
    for (int i = 0; i < kItems; ++i)
        view.AddItem(QStringLiteral("工具 %1").arg(i), nullptr);
    // The items are added between BeginUpdate and EndUpdate, which keeps the setup out of the
    // measured relayouts.
    view.EndUpdate();
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);

    QStandardItemModel model;
    for (int i = 0; i < kItems; ++i)
        model.appendRow(new QStandardItem(QIcon(icon), QStringLiteral("工具 %1").arg(i)));
    QListView list;
    list.setViewMode(QListView::IconMode);
    // The grid is two pixels larger each way than the 90 x 105 tiles, keeping the two layouts
    // comparable.
    list.setGridSize(QSize(92, 107));
    list.setIconSize(QSize(64, 64));
    list.setModel(&model);
    list.resize(649, 459);
    list.show();
    (void)QTest::qWaitForWindowExposed(&list);

    // Relayout runs 50 times a round and doItemsLayout 5, and each time is divided by its own
    // count, so both figures are per call. 15 alternating rounds put the median at the 8th sorted
    // value.
    const auto [ours, theirs] = ListViewBench::interleavedMedians(
        15, 50, [&] { view.Relayout(); }, 5, [&] { list.doItemsLayout(); });
    app.processEvents();
    ListViewBench::report("TKVListView::Relayout, 1000 tiles", ours,
                          "QListView icon mode doItemsLayout, 1000 items", theirs, 1.0);
    return 0;
}
