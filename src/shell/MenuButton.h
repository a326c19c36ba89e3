#pragma once

#include <QPushButton>

class QMenu;

// A push button that opens a pop-up menu of its own (its owner decides where the menu pops
// up). Assistive technology sees the button with its menu as its child, so the menu and its
// entries are on the accessibility bus even though a pop-up is no child of any window.
class TMenuButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TMenuButton(const QString &text, QWidget *parent = nullptr);

    // The button's menu; it becomes the menu's parent.
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const { return FMenu; }

private:
    QMenu *FMenu = nullptr;
};
