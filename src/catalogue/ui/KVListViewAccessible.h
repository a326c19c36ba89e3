#pragma once

#include "catalogue/ui/TileGridAccessible.h"

class TKVListView;

// What assistive technology sees of a TKVListView: the tiles of the current page (each
// followed by its delete button in edit mode), then the edit button, the more button when
// shown and the page buttons. The add tile is a button; a catalogue tile in edit mode does
// nothing when pressed (its delete button acts).
class KVListViewAccessible : public TileGridAccessible
{
public:
    explicit KVListViewAccessible(TKVListView *view);

    // Registers the factory once per process; every view calls it.
    static void install();

    QString partDescription(Part part) const override;

protected:
    bool tileHasButton(const TTileGridItem *tile) const override;
    QString tileButtonPrefix() const override { return QStringLiteral("删除 "); }
    QList<Part> leadingBarParts() const override;
    TTileGridButton *leadingBarButton(Part part) const override;
    bool tileIsListItem(const TTileGridItem *tile) const override;
    bool pressable(Part part) const override;
    void pressPart(Part part) override;

private:
    TKVListView *view() const;
};
