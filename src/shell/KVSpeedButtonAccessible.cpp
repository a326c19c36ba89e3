#include "shell/KVSpeedButtonAccessible.h"

#include "shell/KVSpeedButton.h"

#include <QKeySequence>
#include <QMetaObject>

namespace {

QAccessibleInterface *speedButtonFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKVSpeedButton") && object && object->isWidgetType())
        return new KVSpeedButtonAccessible(static_cast<TKVSpeedButton *>(object));
    return nullptr;
}

} // namespace

KVSpeedButtonAccessible::KVSpeedButtonAccessible(TKVSpeedButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

void KVSpeedButtonAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(speedButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TKVSpeedButton *KVSpeedButtonAccessible::button() const
{
    return static_cast<TKVSpeedButton *>(widget());
}

QString KVSpeedButtonAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    // Buttons that show only a picture carry their name as the accessible name.
    QString name = button()->accessibleName();
    if (name.isEmpty())
        name = button()->Caption().simplified();
    return name;
}

QAccessible::State KVSpeedButtonAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    const TKVSpeedButton *b = button();
    if (b->GroupIndex() != 0) {
        st.checkable = true;
        st.checked = b->DefaultDown();
    }
    // Held down by the mouse, not merely selected.
    st.pressed = b->State() == TKVSpeedButton::bsDown && !b->DefaultDown();
    st.hotTracked = b->MouseInControl();
    return st;
}

QStringList KVSpeedButtonAccessible::actionNames() const
{
    QStringList names;
    if (button()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void KVSpeedButtonAccessible::doAction(const QString &actionName)
{
    TKVSpeedButton *b = button();
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!b->isEnabled())
        return;
    // Later, from the event loop: the click may open a modal box, which must not run inside
    // the assistive technology's request. Dropped if the button goes first.
    QMetaObject::invokeMethod(
        b,
        [b] {
            if (b->isEnabled())
                b->Click();
        },
        Qt::QueuedConnection);
}

QStringList KVSpeedButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
