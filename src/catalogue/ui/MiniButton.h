#pragma once

#include "catalogue/ui/ListViewTypes.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class TKVListView;

// A small windowless button of the view's bottom bar (edit, more, page number). The view
// owns it, hit-tests it and paints it into its own buffer.
class TMiniButton
{
public:
    TMiniButton(TKVListView *AOwner, TMiniButtonType AType);
    // Made in place during a relayout, which repaints the whole view afterwards anyway.
    TMiniButton(TKVListView *AOwner, TMiniButtonType AType, const QRect &ABounds,
                const QString &ACaption, bool ASelectItem);

    TMiniButtonType MiniButtonType() const { return FMiniButtonType; }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &AValue);

    bool SelectItem() const { return FSelectItem; }
    void SetSelectItem(bool AValue);

    int MoreCount() const { return FMoreCount; }
    void SetMoreCount(int AValue);

    bool MouseInside() const { return FViewItemInEnter; }
    void SetMouseInside(bool AValue);

    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

    QRect BoundsRect() const { return FBounds; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetPosition(int ALeft, int ATop);
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }

    // The caption as drawn: cut to the room the button has, ending in ".".
    QString DisplayCaption() const;
    // Width of the count badge at the right end, 0 without one.
    int BadgeWidth() const;
    // Outline colour for the current state.
    QColor OutlineColor() const;

    // Paints in button coordinates (0, 0 at the button's top left corner).
    void Paint(QPainter &painter) const;

private:
    void Repaint() const;

    TKVListView *FKVListView;
    bool FViewItemInEnter = false;
    bool FSelectItem = false;
    TMiniButtonType FMiniButtonType;
    int FMoreCount = 0;
    QColor FDBtnEllipseColor{0xFF, 0x00, 0x00};
    QString FCaption;
    QRect FBounds{0, 0, 20, 20};
    bool FVisible = true;
};
