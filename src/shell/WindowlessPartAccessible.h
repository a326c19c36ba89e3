#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// A childless part of a custom-painted control (a tile, a cell, a small button) as assistive
// technology sees it. The part has no object of its own: it lives in its owner's window under
// its owner's interface, and keeps its owner guarded. A part that is gone (its owner, or its
// place in the owner) says so: no text and an invalid state.
template <class TOwner>
class WindowlessPartAccessible : public QAccessibleInterface
{
public:
    explicit WindowlessPartAccessible(TOwner *owner) : m_owner(owner) {}

    TOwner *owner() const { return m_owner.data(); }

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return isValid() ? partText(t) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::State state() const override
    {
        if (!isValid()) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        return partState();
    }

protected:
    // Asked only while the part is valid.
    virtual QString partText(QAccessible::Text t) const = 0;
    virtual QAccessible::State partState() const = 0;

    QPointer<TOwner> m_owner;
};
