#pragma once

#include "shell/ClickableControl.h"

#include <QLabel>

// A one-line link: underlined with a hand cursor under the mouse, opens its address with the
// shell after `clicked`. With an empty caption it draws nothing and ignores the mouse. Tab
// reaches it and Enter or Space open it; assistive technology sees a link (KvUrlLabelAccessible).
class TKvUrlLabel : public TClickableControl<QLabel>
{
    Q_OBJECT
    Q_PROPERTY(QString Url READ Url WRITE setUrl)

public:
    explicit TKvUrlLabel(QWidget *parent = nullptr);
    explicit TKvUrlLabel(const QString &caption, QWidget *parent = nullptr);

    QString Url() const { return FUrl; }
    void setUrl(const QString &url) { FUrl = url; }

    // What a click does: `clicked`, then the shell opens the address when there is a caption
    // and an address.
    void Click() override;
    bool CanClick() const override { return isEnabled() && !text().isEmpty(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // TClickableControl: a label without text is not there for the mouse or the keys.
    void HoverChanged(bool AInside) override;
    bool HandCursor() const override { return !text().isEmpty(); }
    bool KeyClicks() const override { return !text().isEmpty(); }

    QString FUrl;
    bool FPressed = false;
    bool FPassingFocus = false;
};
