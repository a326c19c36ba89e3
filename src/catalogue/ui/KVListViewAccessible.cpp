#include "catalogue/ui/KVListViewAccessible.h"

#include "catalogue/ui/KVListView.h"
#include "catalogue/ui/MiniButton.h"
#include "catalogue/ui/ViewItem.h"

#include <QMetaObject>
#include <QPointer>
#include <QWindow>

namespace {

using Part = KVListViewAccessible::Part;

// One windowless part of the view. It keeps the view guarded and the part's kind and place
// only; everything else is read from the view when asked.
class KVListViewPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    KVListViewPartAccessible(TKVListView *view, Part part)
        : m_view(view)
        , m_part(part)
    {
    }

    TKVListView *view() const { return m_view.data(); }
    Part part() const { return m_part; }

    bool isValid() const override
    {
        return m_view && KVListViewAccessible::partExists(m_view, m_part);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return KVListViewAccessible::partName(m_view, m_part);
        case QAccessible::Description:
            return KVListViewAccessible::partDescription(m_view, m_part);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = KVListViewAccessible::partBounds(m_view, m_part);
        return {m_view->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override
    {
        return isValid() ? KVListViewAccessible::partRole(m_view, m_part) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        if (!isValid()) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        return KVListViewAccessible::partState(m_view, m_part);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() ? KVListViewAccessible::partActions(m_view, m_part) : QStringList();
    }
    void doAction(const QString &actionName) override
    {
        if (!actionNames().contains(actionName))
            return;
        TKVListView *view = m_view.data();
        const Part part = m_part;
        if (actionName == setFocusAction()) {
            KVListViewAccessible::focusPart(view, part);
            return;
        }
        // From the event loop, not inside the assistive technology's request: the view's
        // handlers may start programs or show a box. The part is looked up again then.
        QMetaObject::invokeMethod(
            view, [view, part] { KVListViewAccessible::pressPart(view, part); },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TKVListView> m_view;
    Part m_part;
};

TMiniButton *partButton(const TKVListView *view, Part part)
{
    switch (part.kind) {
    case KVListViewAccessible::EditButton:
        return view->editButton();
    case KVListViewAccessible::MoreButton:
        return view->moreButton();
    case KVListViewAccessible::PageButton:
        return view->pageButtons().value(part.index - 1);
    default:
        return nullptr;
    }
}

quint64 partKey(Part part)
{
    return (quint64(part.kind) << 32) | quint32(part.index);
}

QAccessibleInterface *listViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKVListView") && object && object->isWidgetType())
        return new KVListViewAccessible(static_cast<TKVListView *>(object));
    return nullptr;
}

} // namespace

KVListViewAccessible::KVListViewAccessible(TKVListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

KVListViewAccessible::~KVListViewAccessible()
{
    for (const auto &[id, iface] : std::as_const(m_parts)) {
        // Only when the cache still holds this very interface under the id.
        if (QAccessible::accessibleInterface(id) == iface)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void KVListViewAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(listViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TKVListView *KVListViewAccessible::view() const
{
    return static_cast<TKVListView *>(widget());
}

QAccessibleInterface *KVListViewAccessible::partInterface(Part part) const
{
    const quint64 key = partKey(part);
    const auto found = m_parts.constFind(key);
    if (found != m_parts.cend() && QAccessible::accessibleInterface(found->first) == found->second)
        return found->second;
    auto *iface = new KVListViewPartAccessible(view(), part);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    m_parts.insert(key, {id, iface});
    return iface;
}

QAccessibleInterface *KVListViewAccessible::focusedPart(TKVListView *view)
{
    auto *iface = dynamic_cast<KVListViewAccessible *>(QAccessible::queryAccessibleInterface(view));
    return iface ? iface->focusChild() : nullptr;
}

// ---- the parts ---------------------------------------------------------------------------

QList<Part> KVListViewAccessible::parts(const TKVListView *view)
{
    QList<Part> result;
    for (int i = 0; i < view->count(); ++i) {
        const TViewItem *tile = view->item(i);
        if (!tile->OnPage())
            continue;
        result.append({Tile, i});
        if (view->Editing() && tile->ViewItemType() == vitIcon)
            result.append({DeleteButton, i});
    }
    result.append({EditButton, 0});
    if (view->moreButton()->Visible())
        result.append({MoreButton, 0});
    for (int page = 1; page <= view->pageButtons().size(); ++page)
        result.append({PageButton, page});
    return result;
}

bool KVListViewAccessible::partExists(const TKVListView *view, Part part)
{
    switch (part.kind) {
    case Tile:
    case DeleteButton: {
        const TViewItem *tile = view->item(part.index);
        if (!tile || !tile->OnPage())
            return false;
        return part.kind == Tile || (view->Editing() && tile->ViewItemType() == vitIcon);
    }
    case EditButton:
        return part.index == 0;
    case MoreButton:
        return part.index == 0 && view->moreButton()->Visible();
    case PageButton:
        return part.index >= 1 && part.index <= view->pageButtons().size();
    }
    return false;
}

bool KVListViewAccessible::partHasRing(const TKVListView *view, Part part)
{
    if (const TMiniButton *button = view->focusedButton()) {
        switch (part.kind) {
        case EditButton:
            return button == view->editButton();
        case MoreButton:
            return button == view->moreButton();
        case PageButton:
            return button == view->pageButtons().value(part.index - 1);
        default:
            return false;
        }
    }
    const TViewItem *tile = view->focusedItem();
    return part.kind == Tile && tile && tile == view->item(part.index) && tile->OnPage();
}

QRect KVListViewAccessible::partBounds(const TKVListView *view, Part part)
{
    if (part.kind == Tile || part.kind == DeleteButton) {
        const TViewItem *tile = view->item(part.index);
        return part.kind == Tile
            ? tile->BoundsRect()
            : tile->DeleteButtonRect().translated(tile->BoundsRect().topLeft());
    }
    return partButton(view, part)->BoundsRect();
}

QString KVListViewAccessible::partName(const TKVListView *view, Part part)
{
    switch (part.kind) {
    case Tile:
        return view->item(part.index)->Caption();
    case DeleteButton:
        return QStringLiteral("删除 ") + view->item(part.index)->Caption();
    case EditButton:
    case MoreButton:
        return partButton(view, part)->Caption();
    case PageButton:
        return QStringLiteral("第%1页").arg(part.index);
    }
    return {};
}

QString KVListViewAccessible::partDescription(const TKVListView *view, Part part)
{
    switch (part.kind) {
    case Tile:
        return view->item(part.index)->Hint();
    case MoreButton: {
        // The number the badge shows.
        const int count = view->moreButton()->MoreCount();
        return count >= 1 ? QString::number(count) : QString();
    }
    default:
        return {};
    }
}

QAccessible::Role KVListViewAccessible::partRole(const TKVListView *view, Part part)
{
    if (part.kind == Tile && view->item(part.index)->ViewItemType() == vitIcon)
        return QAccessible::ListItem;
    return QAccessible::Button;
}

QAccessible::State KVListViewAccessible::partState(const TKVListView *view, Part part)
{
    QAccessible::State st;
    st.disabled = !view->isEnabled();
    st.invisible = !view->isVisible();
    st.focusable = part.kind != DeleteButton;
    st.focused = view->hasFocus() && partHasRing(view, part);
    if (part.kind == Tile) {
        const TViewItem *tile = view->item(part.index);
        st.pressed = tile->IsPressed();
        st.hotTracked = tile->MouseInside();
    } else if (const TMiniButton *button = partButton(view, part)) {
        st.hotTracked = button->MouseInside();
        if (part.kind == PageButton) {
            st.checkable = true;
            st.checked = button->SelectItem();
        }
    }
    return st;
}

QStringList KVListViewAccessible::partActions(const TKVListView *view, Part part)
{
    if (!view->isEnabled())
        return {};
    QStringList names;
    // A catalogue tile opens only outside edit mode; in edit mode its delete button acts.
    const bool inert
        = part.kind == Tile && view->Editing() && view->item(part.index)->ViewItemType() == vitIcon;
    if (!inert)
        names << QAccessibleActionInterface::pressAction();
    if (part.kind != DeleteButton)
        names << QAccessibleActionInterface::setFocusAction();
    return names;
}

void KVListViewAccessible::pressPart(TKVListView *view, Part part)
{
    if (!view || !view->isEnabled() || view->FPressedItem || !partExists(view, part))
        return;
    switch (part.kind) {
    case Tile: {
        TViewItem *tile = view->FList.at(part.index);
        if (tile->ViewItemType() == vitAdd)
            view->AddThroughAddTile();
        else if (!view->Editing() && view->OnItemMouseDown)
            view->OnItemMouseDown(tile);
        break;
    }
    case DeleteButton:
        view->DeleteItem(view->FList.at(part.index));
        break;
    case EditButton:
    case MoreButton:
    case PageButton:
        view->ButtonPressed(partButton(view, part));
        break;
    }
}

void KVListViewAccessible::focusPart(TKVListView *view, Part part)
{
    if (!view || !partExists(view, part) || part.kind == DeleteButton)
        return;
    view->setFocus(Qt::OtherFocusReason);
    if (part.kind == Tile)
        view->SetFocusItem(view->FList.at(part.index));
    else
        view->SetFocusButton(partButton(view, part));
}

// ---- the view ----------------------------------------------------------------------------

int KVListViewAccessible::childCount() const
{
    return int(parts(view()).size());
}

QAccessibleInterface *KVListViewAccessible::child(int index) const
{
    const QList<Part> all = parts(view());
    if (index < 0 || index >= all.size())
        return nullptr;
    return partInterface(all.at(index));
}

int KVListViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *part = dynamic_cast<const KVListViewPartAccessible *>(child);
    if (!part || part->view() != view())
        return -1;
    return int(parts(view()).indexOf(part->part()));
}

QAccessibleInterface *KVListViewAccessible::childAt(int x, int y) const
{
    const TKVListView *v = view();
    const QPoint at = v->mapFromGlobal(QPoint(x, y));
    const QList<Part> all = parts(v);
    // From the end: a delete button lies on its tile.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (partBounds(v, *it).contains(at))
            return partInterface(*it);
    }
    return nullptr;
}

QAccessibleInterface *KVListViewAccessible::focusChild() const
{
    const TKVListView *v = view();
    if (!v->hasFocus())
        return nullptr;
    for (const Part &part : parts(v)) {
        if (partHasRing(v, part))
            return partInterface(part);
    }
    return nullptr;
}
