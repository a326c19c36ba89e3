#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TKVListView;

// What assistive technology sees of a TKVListView: a list whose children are the windowless
// parts the view draws, in reading order: the tiles of the current page (each followed by its
// delete button in edit mode), then the edit button, the more button when shown and the page
// buttons. A part is known by its kind and its place (list index of the tile, page number),
// looked up in the view at every call, so an interface never points at a tile that is gone:
// it turns invalid, or describes what now stands at its place.
class KVListViewAccessible : public QAccessibleWidget
{
public:
    enum PartKind : quint8 { Tile, DeleteButton, EditButton, MoreButton, PageButton };
    struct Part
    {
        PartKind kind = Tile;
        int index = 0; // list index for tiles and delete buttons, page number for pages
        bool operator==(const Part &other) const = default;
    };

    explicit KVListViewAccessible(TKVListView *view);
    ~KVListViewAccessible() override;

    // Registers the factory once per process; every view calls it.
    static void install();
    // The part with the keyboard ring, or none.
    static QAccessibleInterface *focusedPart(TKVListView *view);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The parts the view shows now, in reading order.
    static QList<Part> parts(const TKVListView *view);
    static bool partExists(const TKVListView *view, Part part);
    static bool partHasRing(const TKVListView *view, Part part);
    // In view coordinates.
    static QRect partBounds(const TKVListView *view, Part part);
    static QString partName(const TKVListView *view, Part part);
    static QString partDescription(const TKVListView *view, Part part);
    static QAccessible::Role partRole(const TKVListView *view, Part part);
    static QAccessible::State partState(const TKVListView *view, Part part);
    static QStringList partActions(const TKVListView *view, Part part);
    // What a click on the part does; nothing when the part is gone or a drag is under way.
    static void pressPart(TKVListView *view, Part part);
    // Gives the view the focus with the keyboard ring on the part.
    static void focusPart(TKVListView *view, Part part);

private:
    TKVListView *view() const;
    QAccessibleInterface *partInterface(Part part) const;

    // One interface per part, made on first use and kept until the view goes.
    mutable QHash<quint64, QPair<QAccessible::Id, QAccessibleInterface *>> m_parts;
};
