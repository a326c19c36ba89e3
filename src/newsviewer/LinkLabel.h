#pragma once

#include <QLabel>

// A text link: blue and underlined with a hand cursor. A mouse click, or Enter, Return or
// Space while it has the keyboard focus, raises `clicked`. It is reached with Tab, draws a
// focus frame, and appears to assistive technology as a link named by its text that can be
// pressed.
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(const QString &text, QWidget *parent = nullptr);

    // Raises `clicked` as a click would.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool FPressed = false;
};
