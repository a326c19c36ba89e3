/*
 * Exposes a tile-grid view's windowless tiles and bar buttons to assistive technology as children
 * of one list interface. Each child is a Part, a kind plus an index. parts() rebuilds the ordered
 * list from the view on every query, while partInterface caches one registered interface per part
 * key. That interface keeps only the view and its part and asks this object for its name, state,
 * bounds and actions on each call. Subclass hooks decide which tiles have corner buttons, which
 * bar buttons come first, which tiles are list items and how a press is carried out. Presses are
 * queued to the event loop, and focus goes through the view's FocusTile and FocusBarButton.
 */
#include "catalogue/ui/TileGridAccessible.h"

#include "catalogue/ui/TileGridButton.h"
#include "catalogue/ui/TileGridItem.h"
#include "catalogue/ui/TileGridView.h"
#include "shell/WindowlessPartAccessible.h"

#include <QMetaObject>

namespace {

using Part = TileGridAccessible::Part;

TileGridAccessible *gridOf(TTileGridView *view)
{
    // Goes through Qt's lookup, so this returns the interface the factory made for the view, and
    // dynamic_cast gives null if that interface is of another type.
    return view ? dynamic_cast<TileGridAccessible *>(QAccessible::queryAccessibleInterface(view))
                : nullptr;
}

// One windowless part of the view. It keeps the view guarded and the part's kind and place
// only; everything else is asked of the view's interface when needed.
class TileGridPartAccessible : public WindowlessPartAccessible<TTileGridView>,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface
{
public:
    TileGridPartAccessible(TTileGridView *view, Part part)
        : WindowlessPartAccessible(view)
        , m_part(part)
    {
    }

    TTileGridView *view() const { return owner(); }
    Part part() const { return m_part; }

    // A cached part interface turns invalid as soon as the grid stops listing its part, for
    // example when its tile leaves the current page or the more button is hidden.
    bool isValid() const override
    {
        const TileGridAccessible *g = grid();
        return g && g->partExists(m_part);
    }
    QString partText(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return grid()->partName(m_part);
        case QAccessible::Description:
            return grid()->partDescription(m_part);
        default:
            return {};
        }
    }
    QAccessible::State partState() const override { return grid()->partState(m_part); }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = grid()->partBounds(m_part);
        // Part bounds are in view coordinates; only the top-left corner is mapped to the screen,
        // and the size is kept.
        return {owner()->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override
    {
        return isValid() ? grid()->partRole(m_part) : QAccessible::NoRole;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is always offered, though its list of actions may be empty; the
        // value interface is offered only when partHasValue agrees.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        const TileGridAccessible *g = grid();
        if (type == QAccessible::ValueInterface && g && g->partHasValue(m_part))
            return static_cast<QAccessibleValueInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() ? grid()->partActions(m_part) : QStringList();
    }
    void doAction(const QString &actionName) override
    {
        // An action is carried out only if it is in the current list, so a disabled view or a part
        // that cannot be pressed does nothing here.
        if (!actionNames().contains(actionName))
            return;
        if (actionName == setFocusAction())
            grid()->focusPart(m_part);
        else
            TileGridAccessible::pressPartLater(owner(), m_part);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QVariant currentValue() const override
    {
        return isValid() ? grid()->partValue(m_part) : QVariant();
    }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The grid is looked up on each call instead of being stored, so the part holds no pointer to
    // the view's interface.
    TileGridAccessible *grid() const { return gridOf(owner()); }

    Part m_part;
};

quint64 partKey(Part part)
{
    // The kind goes in the upper 32 bits and the index in the lower 32: a kind with value 1 and
    // index 5 gives 0x100000005. The index is cast to quint32 first, so a negative index cannot
    // spill into the kind bits.
    return (quint64(part.kind) << 32) | quint32(part.index);
}

} // namespace

TileGridAccessible::TileGridAccessible(TTileGridView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

TileGridAccessible::~TileGridAccessible()
{
    // The parts were registered in Qt's cache, so they are removed through it rather than deleted
    // directly.
    for (const auto &[id, iface] : std::as_const(m_parts)) {
        // Only when the cache still holds this very interface under the id.
        if (QAccessible::accessibleInterface(id) == iface)
            QAccessible::deleteAccessibleInterface(id);
    }
}

TTileGridView *TileGridAccessible::gridView() const
{
    return static_cast<TTileGridView *>(widget());
}

QAccessibleInterface *TileGridAccessible::partInterface(Part part) const
{
    const quint64 key = partKey(part);
    const auto found = m_parts.constFind(key);
    // A cached entry is reused only while Qt still maps its id to the same interface; otherwise a
    // new interface is registered, and it replaces the entry under the same key.
    if (found != m_parts.cend() && QAccessible::accessibleInterface(found->first) == found->second)
        return found->second;
    auto *iface = new TileGridPartAccessible(gridView(), part);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    m_parts.insert(key, {id, iface});
    return iface;
}

QAccessibleInterface *TileGridAccessible::focusedPart(TTileGridView *view)
{
    const TileGridAccessible *iface = gridOf(view);
    return iface ? iface->focusChild() : nullptr;
}

QAccessibleInterface *TileGridAccessible::tilePart(TTileGridView *view, const TTileGridItem *tile)
{
    const TileGridAccessible *iface = gridOf(view);
    // The tile must still be in the view's list, because its ViewItemIndex becomes the part index;
    // a tile off the current page still gets an interface, which then reports itself invalid.
    if (!iface || !tile || !view->FList.contains(const_cast<TTileGridItem *>(tile)))
        return nullptr;
    return iface->partInterface({Tile, tile->ViewItemIndex()});
}

void TileGridAccessible::pressPartLater(TTileGridView *view, Part part)
{
    // From the event loop, not inside the assistive technology's request: the view's handlers
    // may start programs, downloads or show a box. The part is looked up again then.
    QMetaObject::invokeMethod(
        view,
        [view, part] {
            TileGridAccessible *grid = gridOf(view);
            // Besides the part still existing, the view must still be enabled, the same condition
            // partActions set when it offered the action.
            if (grid && view->isEnabled() && grid->partExists(part))
                grid->pressPart(part);
        },
        Qt::QueuedConnection);
}

// ---- the parts ---------------------------------------------------------------------------

const TTileGridItem *TileGridAccessible::tile(Part part) const
{
    return gridView()->FList.value(part.index);
}

TTileGridButton *TileGridAccessible::partButton(Part part) const
{
    switch (part.kind) {
    case PageButton:
        // Page parts count from 1, while FPageButtons counts from 0; value() gives null for an
        // index out of range.
        return gridView()->FPageButtons.value(part.index - 1);
    case EditButton:
    case MoreButton:
        return leadingBarButton(part);
    case Tile:
    case TileButton:
        break;
    }
    return nullptr;
}

QList<Part> TileGridAccessible::parts() const
{
    const TTileGridView *view = gridView();
    QList<Part> result;
    // Tiles come in list order, only those on the current page, each followed at once by its
    // corner button part. For example, if list tiles 4 and 5 are on the page and only 5 has a
    // button, the list starts Tile 4, Tile 5, TileButton 5. The leading bar buttons come next,
    // then pages 1 to n.
    for (int i = 0; i < view->count(); ++i) {
        const TTileGridItem *t = view->FList.at(i);
        if (!t->OnPage())
            continue;
        result.append({Tile, i});
        if (tileHasButton(t))
            result.append({TileButton, i});
    }
    result.append(leadingBarParts());
    for (int page = 1; page <= view->FPageButtons.size(); ++page)
        result.append({PageButton, page});
    return result;
}

bool TileGridAccessible::partExists(Part part) const
{
    switch (part.kind) {
    case Tile:
    case TileButton: {
        const TTileGridItem *t = tile(part);
        if (!t || !t->OnPage())
            return false;
        // A TileButton part exists only while the hook still grants its tile a button; in the
        // catalogue view it disappears when edit mode ends.
        return part.kind == Tile || tileHasButton(t);
    }
    case EditButton:
    case MoreButton:
        // Leading bar buttons exist exactly when the subclass lists them, which is how a hidden
        // more button stops existing.
        return leadingBarParts().contains(part);
    case PageButton:
        return part.index >= 1 && part.index <= gridView()->FPageButtons.size();
    }
    return false;
}

bool TileGridAccessible::partHasRing(Part part) const
{
    const TTileGridView *view = gridView();
    // A ring on the bar rules out every tile, and a button part has the ring only if its button
    // object is the ring button. Otherwise the ring tile must also be on the current page.
    if (const TTileGridButton *button = view->RingButton())
        return part.kind != Tile && part.kind != TileButton && button == partButton(part);
    const TTileGridItem *t = view->RingTile();
    return part.kind == Tile && t && t == tile(part) && t->OnPage();
}

QRect TileGridAccessible::partBounds(Part part) const
{
    if (part.kind == Tile || part.kind == TileButton) {
        const TTileGridItem *t = tile(part);
        // The corner button's rectangle is relative to its tile, so it is shifted by the tile's
        // top-left corner.
        return part.kind == Tile ? t->BoundsRect()
                                 : t->CornerButtonRect().translated(t->BoundsRect().topLeft());
    }
    return partButton(part)->BoundsRect();
}

QString TileGridAccessible::partName(Part part) const
{
    switch (part.kind) {
    case Tile:
        return tile(part)->Caption();
    case TileButton:
        return tileButtonPrefix() + tile(part)->Caption();
    case EditButton:
    case MoreButton:
        return partButton(part)->Caption();
    case PageButton:
        return QStringLiteral("第%1页").arg(part.index);
    }
    return {};
}

QAccessible::Role TileGridAccessible::partRole(Part part) const
{
    // Only tiles that the subclass calls list items get the ListItem role; every other part, the
    // add tile included, is a button.
    if (part.kind == Tile && tileIsListItem(tile(part)))
        return QAccessible::ListItem;
    return QAccessible::Button;
}

QAccessible::State TileGridAccessible::partState(Part part) const
{
    const TTileGridView *view = gridView();
    QAccessible::State st;
    st.disabled = !view->isEnabled();
    st.invisible = !view->isVisible();
    // Corner buttons can never take the ring, so they are never focusable. A part counts as
    // focused only when the view has keyboard focus and the part also has the ring.
    st.focusable = part.kind != TileButton;
    st.focused = view->hasFocus() && partHasRing(part);
    if (part.kind == Tile) {
        const TTileGridItem *t = tile(part);
        st.pressed = t->IsPressed();
        st.hotTracked = t->MouseInside();
        addTileState(t, st);
    } else if (const TTileGridButton *button = partButton(part)) {
        st.hotTracked = button->MouseInside();
        if (part.kind == PageButton) {
            // A page button is checkable, and its checked state follows the button's SelectItem
            // flag.
            st.checkable = true;
            st.checked = button->SelectItem();
        }
    }
    return st;
}

QStringList TileGridAccessible::partActions(Part part) const
{
    // A disabled view offers no actions at all.
    if (!gridView()->isEnabled())
        return {};
    QStringList names;
    if (pressable(part))
        names << QAccessibleActionInterface::pressAction();
    if (part.kind != TileButton)
        names << QAccessibleActionInterface::setFocusAction();
    return names;
}

void TileGridAccessible::focusPart(Part part)
{
    TTileGridView *view = gridView();
    // Corner buttons and parts that no longer exist are ignored. The view takes keyboard focus
    // first, and then the ring is moved.
    if (!partExists(part) || part.kind == TileButton)
        return;
    view->setFocus(Qt::OtherFocusReason);
    if (part.kind == Tile)
        view->FocusTile(view->FList.at(part.index));
    else
        view->FocusBarButton(partButton(part));
}

// ---- the view ----------------------------------------------------------------------------

int TileGridAccessible::childCount() const
{
    // The count comes from parts() on every call, so it changes at once with the page and with
    // edit mode.
    return int(parts().size());
}

QAccessibleInterface *TileGridAccessible::child(int index) const
{
    const QList<Part> all = parts();
    if (index < 0 || index >= all.size())
        return nullptr;
    return partInterface(all.at(index));
}

int TileGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Only part interfaces of this very view are its children; any other interface gives -1, and
    // so does a part that is no longer listed.
    const auto *part = dynamic_cast<const TileGridPartAccessible *>(child);
    if (!part || part->view() != gridView())
        return -1;
    return int(parts().indexOf(part->part()));
}

QAccessibleInterface *TileGridAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates, while parts are tested in view coordinates.
    const QPoint at = gridView()->mapFromGlobal(QPoint(x, y));
    const QList<Part> all = parts();
    // From the end: a corner button lies on its tile.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (partBounds(*it).contains(at))
            return partInterface(*it);
    }
    return nullptr;
}

QAccessibleInterface *TileGridAccessible::focusChild() const
{
    // Without keyboard focus on the view no child is reported, even if a ring is set.
    if (!gridView()->hasFocus())
        return nullptr;
    for (const Part &part : parts()) {
        if (partHasRing(part))
            return partInterface(part);
    }
    return nullptr;
}
