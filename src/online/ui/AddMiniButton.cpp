/*
 * A TTileGridButton for TKVAddListView's page row, built with one fixed blue colour; everything
 * else comes from the base.
 */
#include "online/ui/AddMiniButton.h"

#include "online/ui/KVAddListView.h"

TAddMiniButton::TAddMiniButton(TKVAddListView *AOwner, const QRect &ABounds,
                               const QString &ACaption, bool ASelectItem)
    : TTileGridButton(AOwner, ABounds, ACaption, ASelectItem, QColor(59, 171, 251))
{
}
