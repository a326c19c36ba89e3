/*
 * A QLabel drawn and used as a link: the constructor sets its look and installs, once per process,
 * an accessibility factory that gives it the Link role. Keyboard keys, a mouse click and the
 * accessible press action all end in click(), which emits `clicked`. A mouse click needs a left
 * press and a left release inside the label, tracked through FPressed.
 */
#include "newsviewer/LinkLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// Accessible view of a TLinkLabel: link role, linked state and a press action bound to Return.
class LinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(TLinkLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto *label = static_cast<const TLinkLabel *>(widget());
        // The visible text names the link only when no accessible name was set.
        if (kind == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.linked = true;
        return st;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is offered only while the label is enabled, matching the check in doAction.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            static_cast<TLinkLabel *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction())
            return {QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

QAccessibleInterface *linkLabelFactory(const QString &className, QObject *object)
{
    // The factory is asked for every object; returning null leaves other classes to Qt's defaults.
    // The match relies on Q_OBJECT giving the class its own meta-object name.
    if (className == QLatin1String("TLinkLabel") && object && object->isWidgetType())
        return new LinkLabelAccessible(static_cast<TLinkLabel *>(object));
    return nullptr;
}

} // namespace

TLinkLabel::TLinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // The static initialiser runs once, on the first label built, before any accessible interface
    // for a label is requested.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkLabelFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // Plain text keeps markup in the text from being rendered, so what is drawn matches the
    // accessible name.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    // QLabel draws its text in WindowText, so this colour makes the link blue.
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
}

void TLinkLabel::click()
{
    emit clicked();
}

void TLinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The focus frame is drawn over the label's painted content, only while it has focus.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void TLinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key clicks once; the repeats are still accepted so they do not reach the parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TLinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Records a left press on this label, so a release without one does not click.
        FPressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        event->accept();
        // A release outside the label cancels the click, as with a button.
        if (rect().contains(event->position().toPoint()))
            click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
