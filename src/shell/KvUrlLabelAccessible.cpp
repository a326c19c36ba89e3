#include "shell/KvUrlLabelAccessible.h"

#include "shell/KvUrlLabel.h"

#include <QKeySequence>
#include <QMetaObject>

namespace {

QAccessibleInterface *urlLabelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKvUrlLabel") && object && object->isWidgetType())
        return new KvUrlLabelAccessible(static_cast<TKvUrlLabel *>(object));
    return nullptr;
}

} // namespace

KvUrlLabelAccessible::KvUrlLabelAccessible(TKvUrlLabel *label)
    : QAccessibleWidget(label, QAccessible::Link)
{
}

void KvUrlLabelAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(urlLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TKvUrlLabel *KvUrlLabelAccessible::label() const
{
    return static_cast<TKvUrlLabel *>(widget());
}

QString KvUrlLabelAccessible::text(QAccessible::Text t) const
{
    const TKvUrlLabel *l = label();
    switch (t) {
    case QAccessible::Name:
        return l->accessibleName().isEmpty() ? l->text() : l->accessibleName();
    case QAccessible::Description:
        if (!l->accessibleDescription().isEmpty())
            return l->accessibleDescription();
        return l->Url().isEmpty() ? l->toolTip() : l->Url();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State KvUrlLabelAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    st.linked = true;
    if (label()->text().isEmpty()) {
        // Draws nothing and takes no click.
        st.invisible = true;
        st.focusable = false;
    }
    return st;
}

QStringList KvUrlLabelAccessible::actionNames() const
{
    if (!label()->isEnabled() || label()->text().isEmpty())
        return {};
    return QStringList {pressAction()} + QAccessibleWidget::actionNames();
}

void KvUrlLabelAccessible::doAction(const QString &actionName)
{
    TKvUrlLabel *l = label();
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!actionNames().contains(actionName))
        return;
    // From the event loop, not inside the assistive technology's request.
    QMetaObject::invokeMethod(
        l,
        [l] {
            if (l->isEnabled() && !l->text().isEmpty())
                l->Click();
        },
        Qt::QueuedConnection);
}

QStringList KvUrlLabelAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return {QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
