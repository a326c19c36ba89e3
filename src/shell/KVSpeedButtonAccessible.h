#pragma once

#include "shell/ClickableAccessible.h"

class TKVSpeedButton;

// What assistive technology sees of a TKVSpeedButton: a push button named by its accessible
// name or else its caption, "checked" while it is the selected button of its group, and a
// press action (key Space) that clicks it.
class KVSpeedButtonAccessible : public ClickableAccessible
{
public:
    explicit KVSpeedButtonAccessible(TKVSpeedButton *button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    TKVSpeedButton *button() const;
};
