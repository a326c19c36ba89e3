#pragma once

#include <QLabel>

// A one-line link: underlined with a hand cursor under the mouse, opens its address with the
// shell after `clicked`. With an empty caption it draws nothing and ignores the mouse. Tab
// reaches it and Enter or Space open it; assistive technology sees a link (KvUrlLabelAccessible).
class TKvUrlLabel : public QLabel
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
    void Click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setUnderline(bool on);

    QString FUrl;
    bool FPressed = false;
    bool FPassingFocus = false;
};
