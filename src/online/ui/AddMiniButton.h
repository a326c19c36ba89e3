#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class TKVAddListView;

// A page button of a TKVAddListView, 20 x 20, captioned with its page number. Windowless:
// the view owns, hit-tests and paints it.
class TAddMiniButton
{
public:
    TAddMiniButton(TKVAddListView *AOwner, const QRect &ABounds, const QString &ACaption,
                   bool ASelectItem);

    QString Caption() const { return FCaption; }
    bool SelectItem() const { return FSelectItem; }
    void SetSelectItem(bool AValue);
    bool MouseInside() const { return FViewItemInEnter; }
    void SetMouseInside(bool AValue);

    QRect BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }

    // The caption as drawn: cut to the room the button has, ending in ".".
    QString DisplayCaption() const;
    QColor OutlineColor() const;
    // Paints in button coordinates.
    void Paint(QPainter &painter) const;

private:
    void Repaint() const;

    TKVAddListView *FKVListView;
    bool FViewItemInEnter = false;
    bool FSelectItem = false;
    QString FCaption;
    QRect FBounds;
};
