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
    // The dialog asked the window system to let the user drag it.
    void systemMoveStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
