#pragma once

#include "shell/Clickable.h"

#include <QKeyEvent>

// What the window chrome's own click controls (the picture button, the link label) share on
// top of their Qt base: Enter and Space click, the focus look is repainted as the focus comes
// and goes, and the mouse over the control switches the hover look and, where wanted, the
// hand cursor.
template <class TBase>
class TClickableControl : public TBase, public Clickable
{
public:
    using TBase::TBase;

protected:
    // The hover look on or off.
    virtual void HoverChanged(bool AInside) = 0;
    // The hand cursor shows under the mouse.
    virtual bool HandCursor() const = 0;
    // Enter and Space click now.
    virtual bool KeyClicks() const = 0;

    void enterEvent(QEnterEvent *event) override
    {
        if (HandCursor())
            this->setCursor(Qt::PointingHandCursor);
        HoverChanged(true);
        TBase::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        HoverChanged(false);
        if (HandCursor())
            this->unsetCursor();
        TBase::leaveEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (!event->isAutoRepeat() && KeyClicks())
                Click();
            event->accept();
            return;
        default:
            TBase::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        TBase::focusInEvent(event);
        this->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        TBase::focusOutEvent(event);
        this->update();
    }
};
