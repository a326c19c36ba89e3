/*
 * Adapts the shared tile-grid accessibility model to the catalogue view. Catalogue tiles get a
 * delete part only in edit mode, and the edit button leads the bar, followed by the more button
 * while it is visible. Presses come from the base class's queued press, so pressPart runs from the
 * event loop and, as a friend, calls the view's private handlers for the add tile, a tile press, a
 * delete or a bar button.
 */
#include "catalogue/ui/KVListViewAccessible.h"

#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/ui/ViewItem.h"
#include "shell/AccessibleFactory.h"

KVListViewAccessible::KVListViewAccessible(TKVListView *view) : TileGridAccessible(view) {}

void KVListViewAccessible::install()
{
    installAccessibleFactory<KVListViewAccessible, TKVListView>();
}

TKVListView *KVListViewAccessible::view() const
{
    return static_cast<TKVListView *>(gridView());
}

bool KVListViewAccessible::tileHasButton(const TTileGridItem *tile) const
{
    // The add tile never gets a delete part, so in parts() no TileButton ever follows it.
    return view()->Editing() && static_cast<const TViewItem *>(tile)->ViewItemType() == vitIcon;
}

QList<TileGridAccessible::Part> KVListViewAccessible::leadingBarParts() const
{
    // The more button is listed only while visible, so a hidden one drops out of both parts() and
    // partExists.
    QList<Part> result{{EditButton, 0}};
    if (view()->moreButton()->Visible())
        result.append({MoreButton, 0});
    return result;
}

TTileGridButton *KVListViewAccessible::leadingBarButton(Part part) const
{
    // Any kind other than EditButton yields the more button; partButton calls this only for
    // EditButton and MoreButton.
    return part.kind == EditButton ? view()->editButton() : view()->moreButton();
}

bool KVListViewAccessible::tileIsListItem(const TTileGridItem *tile) const
{
    return static_cast<const TViewItem *>(tile)->ViewItemType() == vitIcon;
}

QString KVListViewAccessible::partDescription(Part part) const
{
    switch (part.kind) {
    case Tile:
        return tile(part)->Hint();
    case MoreButton: {
        // The number the badge shows.
        const int count = view()->moreButton()->MoreCount();
        // Matches the badge rule in BadgeWidth: a count of 3 gives "3", while 0 or -1 give an
        // empty description.
        return count >= 1 ? QString::number(count) : QString();
    }
    default:
        return {};
    }
}

bool KVListViewAccessible::pressable(Part part) const
{
    // A catalogue tile opens only outside edit mode; in edit mode its delete button acts.
    return !(part.kind == Tile && view()->Editing() && tileIsListItem(tile(part)));
}

void KVListViewAccessible::pressPart(Part part)
{
    TKVListView *v = view();
    // While the view records a pressed tile, a queued press is dropped, so it cannot interleave
    // with a mouse press in progress.
    if (v->FPressedItem)
        return;
    switch (part.kind) {
    case Tile: {
        TViewItem *tile = v->item(part.index);
        // The add tile acts in any mode; a catalogue tile fires OnItemMouseDown only outside edit
        // mode and only when a handler is set, in line with pressable.
        if (tile->ViewItemType() == vitAdd)
            v->AddThroughAddTile();
        else if (!v->Editing() && v->OnItemMouseDown)
            v->OnItemMouseDown(tile);
        break;
    }
    case TileButton:
        // part.index is the tile's index in the view's list, the same index the tile's own Tile
        // part carries.
        v->DeleteItem(v->item(part.index));
        break;
    case EditButton:
    case MoreButton:
    case PageButton:
        // partButton maps the part to the button object, so the view handles it just as it handles
        // its other button presses.
        v->ButtonPressed(partButton(part));
        break;
    }
}
