#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TAddViewItem;
class TKVAddListView;

// What assistive technology sees of a TKVAddListView: a list whose children are the parts the
// view draws, in reading order: the tiles of the current page (a downloading tile followed by
// its cancel button), then the page buttons. A tile tells its download state in its
// description and state, and its progress as a value (0 ... 100). A part is known by its kind
// and place, looked up in the view at every call, so it never points at a tile that is gone.
class KVAddListViewAccessible : public QAccessibleWidget
{
public:
    enum PartKind : quint8 { Tile, CancelButton, PageButton };
    struct Part
    {
        PartKind kind = Tile;
        int index = 0; // list index for tiles and cancel buttons, page number for pages
        bool operator==(const Part &other) const = default;
    };

    explicit KVAddListViewAccessible(TKVAddListView *view);
    ~KVAddListViewAccessible() override;

    static void install();
    static QAccessibleInterface *focusedPart(TKVAddListView *view);
    static QAccessibleInterface *tilePart(TKVAddListView *view, const TAddViewItem *tile);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    static QList<Part> parts(const TKVAddListView *view);
    static bool partExists(const TKVAddListView *view, Part part);
    static QRect partBounds(const TKVAddListView *view, Part part);
    static QString partName(const TKVAddListView *view, Part part);
    static QString partDescription(const TKVAddListView *view, Part part);
    static QAccessible::Role partRole(Part part);
    static QAccessible::State partState(const TKVAddListView *view, Part part);
    static QStringList partActions(const TKVAddListView *view, Part part);
    static void pressPart(TKVAddListView *view, Part part);
    static void focusPart(TKVAddListView *view, Part part);
    // The tile's download state in words: "", "正在下载 45%", "已添加", "重试".
    static QString stateText(const TAddViewItem *tile);

private:
    TKVAddListView *view() const;
    QAccessibleInterface *partInterface(Part part) const;

    mutable QHash<quint64, QPair<QAccessible::Id, QAccessibleInterface *>> m_parts;
};
