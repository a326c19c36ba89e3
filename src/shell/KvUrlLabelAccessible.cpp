/*
 * Gives a TKvUrlLabel its accessible face: the ClickableAccessible base is given the Link role and
 * the Return key, and this class fills in the name, description and state from the label.
 * present() is false whenever the caption is empty, and state() then marks the link invisible and
 * not focusable.
 */
#include "shell/KvUrlLabelAccessible.h"

#include "shell/KvUrlLabel.h"

KvUrlLabelAccessible::KvUrlLabelAccessible(TKvUrlLabel *label)
    : ClickableAccessible(label, QAccessible::Link, Qt::Key_Return)
{
}

TKvUrlLabel *KvUrlLabelAccessible::label() const
{
    return static_cast<TKvUrlLabel *>(widget());
}

bool KvUrlLabelAccessible::present() const
{
    return !label()->text().isEmpty();
}

QString KvUrlLabelAccessible::text(QAccessible::Text t) const
{
    const TKvUrlLabel *l = label();
    switch (t) {
    case QAccessible::Name:
        // An explicit accessible name wins; otherwise the visible caption is the name.
        return l->accessibleName().isEmpty() ? l->text() : l->accessibleName();
    case QAccessible::Description:
        if (!l->accessibleDescription().isEmpty())
            return l->accessibleDescription();
        // Fallback order: the set description, then the address, then the tooltip.
        return l->Url().isEmpty() ? l->toolTip() : l->Url();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State KvUrlLabelAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.linked = true;
    if (!present()) {
        // Draws nothing and takes no click.
        st.invisible = true;
        st.focusable = false;
    }
    return st;
}
