#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;
class QWindow;

// Moves a frameless window while the left button drags one of its parts (a title bar). The
// window system moves it where it can (QWindow::startSystemMove: the only way on Wayland,
// where a window cannot place itself); where it cannot, the window follows the mouse itself.
class TWindowDrag : public QObject
{
    Q_OBJECT

public:
    // `AParent` owns this object. `AStarted` runs when a drag begins.
    explicit TWindowDrag(QObject *AParent, std::function<void()> AStarted = {});

    // Drags on `APart` move the window it lies in.
    void Watch(QWidget *APart);

    // The window system's move; tests put a stand-in in its place. Empty restores it.
    using SystemMove = std::function<bool(QWindow *)>;
    static void SetSystemMove(SystemMove AMove);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> FStarted;
    QPoint FGrab;           // the mouse's place on the window when the drag began
    bool FFollow = false;   // the window follows the mouse itself during this drag
};
