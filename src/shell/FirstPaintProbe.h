#pragma once

#include <QObject>

class QWidget;

// Start-up measurement: when the environment names TVN_FIRST_PAINT_PROBE, the first painting
// of the window prints "first-paint <peak resident kB>" and ends the process at once.
class FirstPaintProbe : public QObject
{
    Q_OBJECT
public:
    static void attachIfRequested(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_seen = false;
};
