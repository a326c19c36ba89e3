/*
 * Gives TMenuButton an accessible interface that presents it as a push button with its pop-up menu
 * as its single child, so the menu's tree can be reached from the button. The interface is
 * installed for the class in the constructor. Every query reads popupMenu() afresh, so a menu that
 * is set or replaced later shows up without further calls.
 */
#include "shell/MenuButton.h"

#include "shell/AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QMenu>

namespace {

class MenuButtonAccessible : public QAccessibleWidget
{
public:
    explicit MenuButtonAccessible(TMenuButton *button)
        : QAccessibleWidget(button, QAccessible::PushButton)
    {
    }

    TMenuButton *button() const { return static_cast<TMenuButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Only the name falls back to the caption, and only when no accessible name is set; other
        // text kinds pass through unchanged.
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = button()->text();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = button()->popupMenu() != nullptr;
        // With no menu, expanded and collapsed are both false; with a menu, exactly one of them is
        // true, depending on whether the menu is visible.
        s.expanded = button()->popupMenu() && button()->popupMenu()->isVisible();
        s.collapsed = button()->popupMenu() && !s.expanded;
        s.expandable = s.hasPopup;
        s.pressed = button()->isDown();
        return s;
    }
    int childCount() const override { return button()->popupMenu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->popupMenu()
            ? QAccessible::queryAccessibleInterface(button()->popupMenu())
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The child gets index 0 only if it wraps this very menu object; anything else, including
        // null, gets -1.
        return child && button()->popupMenu() && child->object() == button()->popupMenu() ? 0
                                                                                          : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QMenu *menu = button()->popupMenu();
        // A hidden menu is never a hit, so a point over the place where it last showed returns
        // nullptr.
        if (menu && menu->isVisible() && menu->geometry().contains(x, y))
            return QAccessible::queryAccessibleInterface(menu);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names {pressAction()};
        if (button()->popupMenu())
            names << showMenuAction();
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (!button()->isEnabled())
            return;
        // What a click does: the owner pops the menu up where it belongs.
        if (actionName == pressAction() || actionName == showMenuAction())
            button()->animateClick();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

} // namespace

TMenuButton::TMenuButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    installAccessibleFactory<MenuButtonAccessible, TMenuButton>();
}

void TMenuButton::setPopupMenu(QMenu *menu)
{
    FMenu = menu;
    // The menu keeps its own window flags while it is reparented, so it stays a pop-up and does
    // not turn into a child widget; the button then owns it as a QObject child.
    if (menu && menu->parentWidget() != this)
        menu->setParent(this, menu->windowFlags());
}
