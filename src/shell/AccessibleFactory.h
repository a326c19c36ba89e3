#pragma once

#include <QAccessible>

// Registers, once per process, a factory that gives every widget of the class TWidget (and of
// its subclasses without a factory of their own) the accessible interface TAccessible. The
// controls call it when they are made.
template <class TAccessible, class TWidget>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString &className, QObject *object) -> QAccessibleInterface * {
                if (className == QLatin1String(TWidget::staticMetaObject.className()) && object
                    && object->isWidgetType())
                    return new TAccessible(static_cast<TWidget *>(object));
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}
