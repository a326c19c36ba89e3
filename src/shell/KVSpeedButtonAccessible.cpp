#include "shell/KVSpeedButtonAccessible.h"

#include "shell/KVSpeedButton.h"

KVSpeedButtonAccessible::KVSpeedButtonAccessible(TKVSpeedButton *button)
    : ClickableAccessible(button, QAccessible::Button, Qt::Key_Space)
{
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
