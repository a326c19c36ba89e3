/*
 * Exposes the download tiles of a TKVAddListView through the parts TileGridAccessible defines.
 * Each tile's download type drives its description (stateText plus the hint), its busy and checked
 * flags, and whether it can be pressed; its progress becomes the part's value. Only a downloading
 * tile gets a cancel button part. Presses from assistive technology go back through the view's
 * PressItem, CancelItem and ShowPage, so they act as the same click with the mouse or keyboard
 * would.
 */
#include "online/ui/KVAddListViewAccessible.h"

#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListView.h"
#include "shell/AccessibleFactory.h"

KVAddListViewAccessible::KVAddListViewAccessible(TKVAddListView *view)
    : TileGridAccessible(view)
{
}

void KVAddListViewAccessible::install()
{
    installAccessibleFactory<KVAddListViewAccessible, TKVAddListView>();
}

TKVAddListView *KVAddListViewAccessible::view() const
{
    return static_cast<TKVAddListView *>(gridView());
}

const TAddViewItem *KVAddListViewAccessible::addTile(Part part) const
{
    return static_cast<const TAddViewItem *>(tile(part));
}

bool KVAddListViewAccessible::tileHasButton(const TTileGridItem *tile) const
{
    return static_cast<const TAddViewItem *>(tile)->AddViewItemType() == avitDownloading;
}

QString KVAddListViewAccessible::stateText(const TAddViewItem *tile)
{
    switch (tile->AddViewItemType()) {
    case avitDownloading:
        // The number is Progress() as it stands, so a progress of 45 reads "正在下载 45%".
        return QStringLiteral("正在下载 %1%").arg(tile->Progress());
    case avitDownloaded:
        return tile->BadgeText();
    case avitDownloadeFailed:
        // A failed tile without a FailText reads as its badge alone; with one, the two are joined
        // by a single space.
        return tile->FailText().isEmpty() ? tile->BadgeText()
                                          : tile->FailText() + QLatin1Char(' ') + tile->BadgeText();
    case avitNormal:
        break;
    }
    return {};
}

QString KVAddListViewAccessible::partDescription(Part part) const
{
    if (part.kind != Tile)
        return {};
    const TAddViewItem *tile = addTile(part);
    const QString state = stateText(tile);
    if (state.isEmpty())
        return tile->Hint();
    // The state comes first and the hint after, joined by a full-width semicolon; with no state
    // the hint alone is returned, which may itself be empty.
    return tile->Hint().isEmpty() ? state : state + QStringLiteral("；") + tile->Hint();
}

QVariant KVAddListViewAccessible::partValue(Part part) const
{
    // The download progress of a tile.
    const TAddViewItem *tile = part.kind == Tile ? addTile(part) : nullptr;
    // Parts other than tiles give an empty QVariant, matching partHasValue, which is true only for
    // tiles.
    return tile ? QVariant(tile->Progress()) : QVariant();
}

void KVAddListViewAccessible::addTileState(const TTileGridItem *tile, QAccessible::State &st) const
{
    const TAddViewItemType type = static_cast<const TAddViewItem *>(tile)->AddViewItemType();
    st.busy = type == avitDownloading;
    // Every tile is checkable, so each one reports checked or unchecked; it is checked only once
    // downloaded.
    st.checkable = true;
    st.checked = type == avitDownloaded;
}

bool KVAddListViewAccessible::pressable(Part part) const
{
    if (part.kind != Tile)
        return true;
    const TAddViewItemType type = addTile(part)->AddViewItemType();
    // Downloading and downloaded tiles refuse a press; page buttons and the other non-tile parts
    // can always be pressed.
    return type == avitNormal || type == avitDownloadeFailed;
}

void KVAddListViewAccessible::pressPart(Part part)
{
    TKVAddListView *v = view();
    switch (part.kind) {
    case Tile:
        // part.index is the tile's index in the view's item list, the same index item() takes.
        v->PressItem(v->item(part.index));
        break;
    case TileButton:
        v->CancelItem(v->item(part.index));
        break;
    case PageButton:
        v->ShowPage(part.index);
        break;
    case EditButton:
    case MoreButton:
        break;
    }
}
