#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class TTileGridView;

// What the small buttons of both tile views share (the page buttons of both, and the edit and
// more buttons of the catalogue view): an outlined rounded square that is marked (the current
// page) or lit under the mouse, with a caption cut to the room it has. Windowless: the view
// owns, hit-tests and paints it.
class TTileGridButton
{
public:
    virtual ~TTileGridButton();

    TTileGridButton(const TTileGridButton &) = delete;
    TTileGridButton &operator=(const TTileGridButton &) = delete;

    QString Caption() const { return FCaption; }
    bool SelectItem() const { return FSelectItem; }
    void SetSelectItem(bool AValue);
    bool MouseInside() const { return FViewItemInEnter; }
    virtual void SetMouseInside(bool AValue);
    // Hidden buttons are neither drawn nor hit.
    virtual bool Visible() const { return true; }

    QRect BoundsRect() const { return FBounds; }
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }

    // The caption as drawn: cut to the room the button has, ending in ".".
    QString DisplayCaption() const;
    // Width of a badge at the right end, 0 without one.
    virtual int BadgeWidth() const { return 0; }
    // Outline colour for the current state.
    QColor OutlineColor() const;

    // Paints in button coordinates (0, 0 at the button's top left corner).
    void Paint(QPainter &painter) const;

protected:
    // AMarkColor: the outline of the marked button (the two views name slightly different
    // blues).
    TTileGridButton(TTileGridView *AOwner, const QRect &ABounds, const QString &ACaption,
                    bool ASelectItem, const QColor &AMarkColor);

    void Repaint() const;
    // Drawn between the outline and the caption.
    virtual void PaintBadge(QPainter &) const {}

    TTileGridView *FKVListView;
    bool FViewItemInEnter = false;
    bool FSelectItem = false;
    QString FCaption;
    QRect FBounds;

private:
    QColor FMarkColor;
};
