#pragma once

#include <QObject>

class QWidget;

// Swallows context-menu requests of the controls given to DisableMenu. One instance lives for
// the whole process.
class TDisableMenu : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static TDisableMenu &instance();
    void DisableMenu(QWidget *AContrl);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
