#pragma once

#include <QAccessibleWidget>

class TKvUrlLabel;

// What assistive technology sees of a TKvUrlLabel: a link named by its text, described by its
// address, with a press action that clicks it. A label without text is not there.
class KvUrlLabelAccessible : public QAccessibleWidget
{
public:
    explicit KvUrlLabelAccessible(TKvUrlLabel *label);

    // Registers the factory once per process; every link label calls it.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TKvUrlLabel *label() const;
};
