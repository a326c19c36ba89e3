#pragma once

#include "catalogue/ui/ListViewTypes.h"
#include "catalogue/ui/TileGridButton.h"

class TKVListView;

// A small button of the catalogue view's bottom bar (edit, more, page number). The more
// button shows a count badge and can be hidden.
class TMiniButton : public TTileGridButton
{
public:
    TMiniButton(TKVListView *AOwner, TMiniButtonType AType);
    // Made in place during a relayout, which repaints the whole view afterwards anyway.
    TMiniButton(TKVListView *AOwner, TMiniButtonType AType, const QRect &ABounds,
                const QString &ACaption, bool ASelectItem);

    TMiniButtonType MiniButtonType() const { return FMiniButtonType; }

    void SetCaption(const QString &AValue);

    int MoreCount() const { return FMoreCount; }
    void SetMoreCount(int AValue);

    bool Visible() const override { return FVisible; }
    void SetVisible(bool AValue);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetPosition(int ALeft, int ATop);

    // Width of the count badge at the right end, 0 without one.
    int BadgeWidth() const override;

private:
    void PaintBadge(QPainter &painter) const override;

    TMiniButtonType FMiniButtonType;
    int FMoreCount = 0;
    QColor FDBtnEllipseColor{0xFF, 0x00, 0x00};
    bool FVisible = true;
};
