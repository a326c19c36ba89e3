#pragma once

#include <QAccessibleWidget>

class Clickable;

// What assistive technology sees of a control that acts on a click (a Clickable widget): a
// press action while it takes a click, bound to one key, that clicks it later from the event
// loop.
class ClickableAccessible : public QAccessibleWidget
{
public:
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

protected:
    ClickableAccessible(QWidget *widget, QAccessible::Role role, Qt::Key pressKey);

    // There for the user at all (a link without text is not): no action otherwise.
    virtual bool present() const { return true; }

private:
    Qt::Key m_pressKey;
};
