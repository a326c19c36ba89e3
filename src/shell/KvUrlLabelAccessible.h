#pragma once

#include "shell/ClickableAccessible.h"

class TKvUrlLabel;

// What assistive technology sees of a TKvUrlLabel: a link named by its text, described by its
// address, with a press action (key Return) that clicks it. A label without text is not
// there.
class KvUrlLabelAccessible : public ClickableAccessible
{
public:
    explicit KvUrlLabelAccessible(TKvUrlLabel *label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

protected:
    bool present() const override;

private:
    TKvUrlLabel *label() const;
};
