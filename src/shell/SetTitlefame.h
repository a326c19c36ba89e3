#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The title bar every dialog places at its top: the stretched skin picture, the caption and a
// close button. Dragging the picture with the left button moves the dialog.
class TSetTitlefame : public QFrame
{
    Q_OBJECT
public:
    explicit TSetTitlefame(QWidget *parent = nullptr);

    QLabel *imgtitle = nullptr;
    QToolButton *btnClose = nullptr;
    QLabel *FormCaption = nullptr;

    void setCaption(const QString &caption);
    // Loads the current skin picture into the title (what each dialog does when shown).
    void LoadSkin();

signals:
    // A drag of the picture began: the window system moves the dialog, or the dialog follows
    // the mouse where the window system cannot.
    void systemMoveStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
