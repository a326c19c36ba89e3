/*
 * Gives a Clickable widget's accessible interface a press action, listed only while the control is
 * present and enabled, with every other action passed to QAccessibleWidget. doAction checks
 * CanClick, then queues the click to the event loop and checks again when it runs.
 */
#include "shell/ClickableAccessible.h"

#include "shell/Clickable.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QWidget>

ClickableAccessible::ClickableAccessible(QWidget *widget, QAccessible::Role role,
                                         Qt::Key pressKey)
    : QAccessibleWidget(widget, role)
    , m_pressKey(pressKey)
{
}

QStringList ClickableAccessible::actionNames() const
{
    // A control that is not present offers no actions at all, not even the inherited ones.
    if (!present())
        return {};
    QStringList names;
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void ClickableAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A widget that is not a Clickable, or cannot take a click now, ignores the press.
    QWidget *w = widget();
    const auto *control = dynamic_cast<const Clickable *>(w);
    if (!control || !control->CanClick())
        return;
    // Later, from the event loop: the click may open a modal box, which must not run inside
    // the assistive technology's request. Dropped if the control goes first.
    QMetaObject::invokeMethod(
        w,
        [w] {
            // The state may change between the request and the queued call, so the cast and
            // CanClick are checked again before clicking.
            auto *clicked = dynamic_cast<Clickable *>(w);
            if (clicked && clicked->CanClick())
                clicked->Click();
        },
        Qt::QueuedConnection);
}

QStringList ClickableAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QKeySequence(m_pressKey).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
