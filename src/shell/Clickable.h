#pragma once

// A control that acts on a click: what the mouse, the keyboard and assistive technology all
// end in.
class Clickable
{
public:
    virtual ~Clickable() = default;
    // What a click does.
    virtual void Click() = 0;
    // It takes a click now (enabled, and something there to click on).
    virtual bool CanClick() const = 0;
};
