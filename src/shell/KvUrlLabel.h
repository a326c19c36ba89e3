#pragma once

#include <QLabel>

// A one-line link: underlined with a hand cursor under the mouse, opens its address with the
// shell after `clicked`. With an empty caption it draws nothing and ignores the mouse.
class TKvUrlLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Url READ Url WRITE setUrl)

public:
    explicit TKvUrlLabel(QWidget *parent = nullptr);
    explicit TKvUrlLabel(const QString &caption, QWidget *parent = nullptr);

    QString Url() const { return FUrl; }
    void setUrl(const QString &url) { FUrl = url; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderline(bool on);

    QString FUrl;
    bool FPressed = false;
};
