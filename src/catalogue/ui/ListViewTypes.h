#pragma once

#include <functional>

class TViewItem;

// Kind of tile: a catalogue tile, or the add tile that edit mode appends.
enum TViewItemType { vitIcon = 0, vitAdd = 1 };

// Kind of small button in the view's bottom bar.
enum TMiniButtonType { mbtEdit = 0, mbtMore = 1, mbtPageControl = 2 };

// The view's events. An unassigned (empty) function is skipped.
using TItemMouseEvent = std::function<void(TViewItem *AViewItem)>;
using TEditEndEvent = std::function<void()>;
// AAdd comes in true; the handler leaves it true to keep the new tile.
using TAddItemEvent = std::function<void(TViewItem *AViewItem, bool &AAdd)>;
// ARefresh comes in false; true makes the view lay itself out again.
using TMoreButtonEvent = std::function<void(bool &ARefresh)>;
