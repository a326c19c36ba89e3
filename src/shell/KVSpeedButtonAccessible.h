#pragma once

#include <QAccessibleWidget>

class TKVSpeedButton;

// What assistive technology sees of a TKVSpeedButton: a push button named by its accessible
// name or else its caption, "checked" while it is the selected button of its group, and a
// press action that clicks it.
class KVSpeedButtonAccessible : public QAccessibleWidget
{
public:
    explicit KVSpeedButtonAccessible(TKVSpeedButton *button);

    // Registers the factory once per process; every button calls it.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TKVSpeedButton *button() const;
};
