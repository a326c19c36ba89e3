#pragma once

#include "catalogue/ui/TileGridAccessible.h"

class TAddViewItem;
class TKVAddListView;

// What assistive technology sees of a TKVAddListView: the tiles of the current page (a
// downloading tile followed by its cancel button), then the page buttons. A tile tells its
// download state in its description and state, and its progress as a value (0 ... 100).
class KVAddListViewAccessible : public TileGridAccessible
{
public:
    explicit KVAddListViewAccessible(TKVAddListView *view);

    static void install();
    // The tile's download state in words: "", "正在下载 45%", "已添加", "重试".
    static QString stateText(const TAddViewItem *tile);

    QString partDescription(Part part) const override;
    bool partHasValue(Part part) const override { return part.kind == Tile; }
    QVariant partValue(Part part) const override;

protected:
    bool tileHasButton(const TTileGridItem *tile) const override;
    QString tileButtonPrefix() const override { return QStringLiteral("取消下载 "); }
    void addTileState(const TTileGridItem *tile, QAccessible::State &st) const override;
    bool pressable(Part part) const override;
    void pressPart(Part part) override;

private:
    TKVAddListView *view() const;
    const TAddViewItem *addTile(Part part) const;
};
