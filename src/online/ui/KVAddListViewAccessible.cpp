#include "online/ui/KVAddListViewAccessible.h"

#include "online/ui/AddMiniButton.h"
#include "online/ui/AddViewItem.h"
#include "online/ui/KVAddListView.h"

#include <QMetaObject>
#include <QPointer>
#include <QWindow>

namespace {

using Part = KVAddListViewAccessible::Part;

class AddListPartAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleValueInterface
{
public:
    AddListPartAccessible(TKVAddListView *view, Part part)
        : m_view(view)
        , m_part(part)
    {
    }

    TKVAddListView *view() const { return m_view.data(); }
    Part part() const { return m_part; }

    bool isValid() const override
    {
        return m_view && KVAddListViewAccessible::partExists(m_view, m_part);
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
        if (t == QAccessible::Name)
            return KVAddListViewAccessible::partName(m_view, m_part);
        if (t == QAccessible::Description)
            return KVAddListViewAccessible::partDescription(m_view, m_part);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = KVAddListViewAccessible::partBounds(m_view, m_part);
        return {m_view->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override
    {
        return isValid() ? KVAddListViewAccessible::partRole(m_part) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        if (!isValid()) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        return KVAddListViewAccessible::partState(m_view, m_part);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        if (type == QAccessible::ValueInterface && m_part.kind == KVAddListViewAccessible::Tile)
            return static_cast<QAccessibleValueInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() ? KVAddListViewAccessible::partActions(m_view, m_part) : QStringList();
    }
    void doAction(const QString &actionName) override
    {
        if (!actionNames().contains(actionName))
            return;
        TKVAddListView *view = m_view.data();
        const Part part = m_part;
        if (actionName == setFocusAction()) {
            KVAddListViewAccessible::focusPart(view, part);
            return;
        }
        // From the event loop: the owner's handler starts a download.
        QMetaObject::invokeMethod(
            view, [view, part] { KVAddListViewAccessible::pressPart(view, part); },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The download progress of a tile.
    QVariant currentValue() const override
    {
        const TAddViewItem *tile = isValid() ? m_view->item(m_part.index) : nullptr;
        return tile ? QVariant(tile->Progress()) : QVariant();
    }
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QPointer<TKVAddListView> m_view;
    Part m_part;
};

quint64 partKey(Part part)
{
    return (quint64(part.kind) << 32) | quint32(part.index);
}

QAccessibleInterface *addListViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKVAddListView") && object && object->isWidgetType())
        return new KVAddListViewAccessible(static_cast<TKVAddListView *>(object));
    return nullptr;
}

} // namespace

KVAddListViewAccessible::KVAddListViewAccessible(TKVAddListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

KVAddListViewAccessible::~KVAddListViewAccessible()
{
    for (const auto &[id, iface] : std::as_const(m_parts)) {
        if (QAccessible::accessibleInterface(id) == iface)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void KVAddListViewAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(addListViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TKVAddListView *KVAddListViewAccessible::view() const
{
    return static_cast<TKVAddListView *>(widget());
}

QAccessibleInterface *KVAddListViewAccessible::partInterface(Part part) const
{
    const quint64 key = partKey(part);
    const auto found = m_parts.constFind(key);
    if (found != m_parts.cend() && QAccessible::accessibleInterface(found->first) == found->second)
        return found->second;
    auto *iface = new AddListPartAccessible(view(), part);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    m_parts.insert(key, {id, iface});
    return iface;
}

QAccessibleInterface *KVAddListViewAccessible::focusedPart(TKVAddListView *view)
{
    auto *iface
        = dynamic_cast<KVAddListViewAccessible *>(QAccessible::queryAccessibleInterface(view));
    return iface ? iface->focusChild() : nullptr;
}

QAccessibleInterface *KVAddListViewAccessible::tilePart(TKVAddListView *view,
                                                        const TAddViewItem *tile)
{
    auto *iface
        = dynamic_cast<KVAddListViewAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (!iface || !tile || !view->items().contains(const_cast<TAddViewItem *>(tile)))
        return nullptr;
    return iface->partInterface({Tile, tile->ViewItemIndex()});
}

QList<Part> KVAddListViewAccessible::parts(const TKVAddListView *view)
{
    QList<Part> result;
    for (int i = 0; i < view->count(); ++i) {
        const TAddViewItem *tile = view->item(i);
        if (!tile->OnPage())
            continue;
        result.append({Tile, i});
        if (tile->AddViewItemType() == avitDownloading)
            result.append({CancelButton, i});
    }
    for (int page = 1; page <= view->pageButtons().size(); ++page)
        result.append({PageButton, page});
    return result;
}

bool KVAddListViewAccessible::partExists(const TKVAddListView *view, Part part)
{
    if (part.kind == PageButton)
        return part.index >= 1 && part.index <= view->pageButtons().size();
    const TAddViewItem *tile = view->item(part.index);
    if (!tile || !tile->OnPage())
        return false;
    return part.kind == Tile || tile->AddViewItemType() == avitDownloading;
}

QRect KVAddListViewAccessible::partBounds(const TKVAddListView *view, Part part)
{
    if (part.kind == PageButton)
        return view->pageButtons().at(part.index - 1)->BoundsRect();
    const TAddViewItem *tile = view->item(part.index);
    return part.kind == Tile ? tile->BoundsRect()
                             : tile->CancelButtonRect().translated(tile->BoundsRect().topLeft());
}

QString KVAddListViewAccessible::stateText(const TAddViewItem *tile)
{
    switch (tile->AddViewItemType()) {
    case avitDownloading:
        return QStringLiteral("正在下载 %1%").arg(tile->Progress());
    case avitDownloaded:
        return tile->BadgeText();
    case avitDownloadeFailed:
        return tile->FailText().isEmpty() ? tile->BadgeText()
                                          : tile->FailText() + QLatin1Char(' ') + tile->BadgeText();
    case avitNormal:
        break;
    }
    return {};
}

QString KVAddListViewAccessible::partName(const TKVAddListView *view, Part part)
{
    switch (part.kind) {
    case Tile:
        return view->item(part.index)->Caption();
    case CancelButton:
        return QStringLiteral("取消下载 ") + view->item(part.index)->Caption();
    case PageButton:
        return QStringLiteral("第%1页").arg(part.index);
    }
    return {};
}

QString KVAddListViewAccessible::partDescription(const TKVAddListView *view, Part part)
{
    if (part.kind != Tile)
        return {};
    const TAddViewItem *tile = view->item(part.index);
    const QString state = stateText(tile);
    if (state.isEmpty())
        return tile->Hint();
    return tile->Hint().isEmpty() ? state : state + QStringLiteral("；") + tile->Hint();
}

QAccessible::Role KVAddListViewAccessible::partRole(Part part)
{
    return part.kind == Tile ? QAccessible::ListItem : QAccessible::Button;
}

QAccessible::State KVAddListViewAccessible::partState(const TKVAddListView *view, Part part)
{
    QAccessible::State st;
    st.disabled = !view->isEnabled();
    st.invisible = !view->isVisible();
    st.focusable = part.kind != CancelButton;
    if (part.kind == PageButton) {
        const TAddMiniButton *button = view->pageButtons().at(part.index - 1);
        st.checkable = true;
        st.checked = button->SelectItem();
        st.hotTracked = button->MouseInside();
        st.focused = view->hasFocus() && view->focusedButton() == button;
        return st;
    }
    const TAddViewItem *tile = view->item(part.index);
    if (part.kind == Tile) {
        st.busy = tile->AddViewItemType() == avitDownloading;
        st.checkable = true;
        st.checked = tile->AddViewItemType() == avitDownloaded;
        st.pressed = tile->IsPressed();
        st.hotTracked = tile->MouseInside();
        st.focused = view->hasFocus() && view->focusedItem() == tile;
    }
    return st;
}

QStringList KVAddListViewAccessible::partActions(const TKVAddListView *view, Part part)
{
    if (!view->isEnabled())
        return {};
    QStringList names;
    bool pressable = true;
    if (part.kind == Tile) {
        const TAddViewItemType type = view->item(part.index)->AddViewItemType();
        pressable = type == avitNormal || type == avitDownloadeFailed;
    }
    if (pressable)
        names << QAccessibleActionInterface::pressAction();
    if (part.kind != CancelButton)
        names << QAccessibleActionInterface::setFocusAction();
    return names;
}

void KVAddListViewAccessible::pressPart(TKVAddListView *view, Part part)
{
    if (!view || !view->isEnabled() || !partExists(view, part))
        return;
    switch (part.kind) {
    case Tile:
        view->PressItem(view->item(part.index));
        break;
    case CancelButton:
        view->CancelItem(view->item(part.index));
        break;
    case PageButton:
        view->ShowPage(part.index);
        break;
    }
}

void KVAddListViewAccessible::focusPart(TKVAddListView *view, Part part)
{
    if (!view || !partExists(view, part) || part.kind == CancelButton)
        return;
    view->setFocus(Qt::OtherFocusReason);
    if (part.kind == Tile)
        view->SetFocusItem(view->item(part.index));
    else
        view->SetFocusPage(part.index);
}

int KVAddListViewAccessible::childCount() const
{
    return int(parts(view()).size());
}

QAccessibleInterface *KVAddListViewAccessible::child(int index) const
{
    const QList<Part> all = parts(view());
    return index >= 0 && index < all.size() ? partInterface(all.at(index)) : nullptr;
}

int KVAddListViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *part = dynamic_cast<const AddListPartAccessible *>(child);
    if (!part || part->view() != view())
        return -1;
    return int(parts(view()).indexOf(part->part()));
}

QAccessibleInterface *KVAddListViewAccessible::childAt(int x, int y) const
{
    const TKVAddListView *v = view();
    const QPoint at = v->mapFromGlobal(QPoint(x, y));
    const QList<Part> all = parts(v);
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (partBounds(v, *it).contains(at))
            return partInterface(*it);
    }
    return nullptr;
}

QAccessibleInterface *KVAddListViewAccessible::focusChild() const
{
    const TKVAddListView *v = view();
    if (!v->hasFocus())
        return nullptr;
    if (const TAddMiniButton *button = v->focusedButton())
        return partInterface(
            {PageButton, int(v->pageButtons().indexOf(const_cast<TAddMiniButton *>(button))) + 1});
    if (const TAddViewItem *tile = v->focusedItem(); tile && tile->OnPage())
        return partInterface({Tile, tile->ViewItemIndex()});
    return nullptr;
}
