#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class TTileGridButton;
class TTileGridItem;
class TTileGridView;

// What assistive technology sees of a tile view: a list whose children are the windowless
// parts the view draws, in reading order: the tiles of the current page (a tile with a corner
// button followed by it), then the bar's buttons. A part is known by its kind and its place
// (list index of the tile, page number), looked up in the view at every call, so an interface
// never points at a tile that is gone: it turns invalid, or describes what now stands at its
// place. Each view says what differs: which tiles have a corner button, the bar's other
// buttons, descriptions, roles, extra states and what a press does.
class TileGridAccessible : public QAccessibleWidget
{
public:
    // TileButton: a tile's corner button (delete, or cancel a download).
    enum PartKind : quint8 { Tile, TileButton, EditButton, MoreButton, PageButton };
    struct Part
    {
        PartKind kind = Tile;
        int index = 0; // list index for tiles and their buttons, page number for pages, else 0
        bool operator==(const Part &other) const = default;
    };

    ~TileGridAccessible() override;

    // The part with the keyboard ring, or none.
    static QAccessibleInterface *focusedPart(TTileGridView *view);
    // The interface of the tile's part, or none when the tile is not the view's.
    static QAccessibleInterface *tilePart(TTileGridView *view, const TTileGridItem *tile);
    // What a click on the part does, later from the event loop; nothing when it is gone then.
    static void pressPartLater(TTileGridView *view, Part part);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The parts the view shows now, in reading order.
    QList<Part> parts() const;
    bool partExists(Part part) const;
    bool partHasRing(Part part) const;
    // In view coordinates.
    QRect partBounds(Part part) const;
    QString partName(Part part) const;
    virtual QString partDescription(Part part) const = 0;
    QAccessible::Role partRole(Part part) const;
    QAccessible::State partState(Part part) const;
    QStringList partActions(Part part) const;
    // Gives the view the focus with the keyboard ring on the part.
    void focusPart(Part part);
    // A tile's progress as a value (0 ... 100), for views whose tiles have one.
    virtual bool partHasValue(Part) const { return false; }
    virtual QVariant partValue(Part) const { return {}; }

protected:
    explicit TileGridAccessible(TTileGridView *view);

    TTileGridView *gridView() const;
    const TTileGridItem *tile(Part part) const;
    TTileGridButton *partButton(Part part) const;
    QAccessibleInterface *partInterface(Part part) const;

    // ---- what the views do their own way
    virtual bool tileHasButton(const TTileGridItem *tile) const = 0;
    // "删除 " or "取消下载 ", before the tile's caption.
    virtual QString tileButtonPrefix() const = 0;
    // The bar's buttons before the page buttons.
    virtual QList<Part> leadingBarParts() const { return {}; }
    virtual TTileGridButton *leadingBarButton(Part) const { return nullptr; }
    virtual bool tileIsListItem(const TTileGridItem *) const { return true; }
    virtual void addTileState(const TTileGridItem *, QAccessible::State &) const {}
    virtual bool pressable(Part part) const = 0;
    // What a click does; the part exists and the view is enabled.
    virtual void pressPart(Part part) = 0;

private:
    // One interface per part, made on first use and kept until the view goes.
    mutable QHash<quint64, QPair<QAccessible::Id, QAccessibleInterface *>> m_parts;
};
