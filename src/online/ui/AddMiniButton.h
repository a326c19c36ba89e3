#pragma once

#include "catalogue/ui/TileGridButton.h"

class TKVAddListView;

// A page button of a TKVAddListView, 20 x 20, captioned with its page number.
class TAddMiniButton : public TTileGridButton
{
public:
    TAddMiniButton(TKVAddListView *AOwner, const QRect &ABounds, const QString &ACaption,
                   bool ASelectItem);
};
