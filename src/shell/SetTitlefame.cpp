/*
 * Builds the dialog title bar in three stacked layers: the scaled skin picture at the bottom, a
 * white caption that lets the mouse through, and a close button on top. A TWindowDrag watches the
 * picture and reports the start of each drag through systemMoveStarted. The close button closes
 * whatever window the bar sits in, and resizeEvent keeps the picture filling the bar and the
 * button at its right edge.
 */
#include "shell/SetTitlefame.h"

#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/UiFont.h"
#include "shell/WindowDrag.h"

#include <QLabel>
#include <QToolButton>

TSetTitlefame::TSetTitlefame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SetTitlefame"));
    resize(355, 31);

    imgtitle = new QLabel(this);
    imgtitle->setObjectName(QStringLiteral("imgtitle"));
    imgtitle->setScaledContents(true);
    // The bar starts with the built-in default picture until LoadSkin or a dialog replaces it.
    imgtitle->setPixmap(BuiltinPicture(QStringLiteral("skin_default.png")));
    // Dragging the picture moves the dialog.
    auto *drag = new TWindowDrag(this, [this] { emit systemMoveStarted(); });
    drag->Watch(imgtitle);

    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    white.setColor(QPalette::ButtonText, Qt::white);

    FormCaption = new QLabel(QStringLiteral("窗体名"), this);
    FormCaption->setObjectName(QStringLiteral("FormCaption"));
    FormCaption->setFont(UiFont(14, true));
    FormCaption->setPalette(white);
    FormCaption->move(10, 5);
    FormCaption->adjustSize();
    // The caption lies on the picture; dragging over it moves the dialog too.
    FormCaption->setAttribute(Qt::WA_TransparentForMouseEvents);

    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoRaise(true);
    btnClose->setFont(UiFont(14, true));
    btnClose->setPalette(white);
    btnClose->setFocusPolicy(Qt::NoFocus);
    const QPixmap closePicture = BuiltinPicture(QStringLiteral("btn_CloseButton.png"));
    // If there is no built-in close picture, the button shows a text sign instead of an icon.
    if (closePicture.isNull()) {
        btnClose->setText(QStringLiteral("×"));
    } else {
        btnClose->setIcon(QIcon(closePicture));
        btnClose->setIconSize(QSize(20, 20));
    }
    // A picture or a sign: say what it does.
    btnClose->setAccessibleName(QStringLiteral("关闭"));
    btnClose->setGeometry(317, 3, 35, 22);
    connect(btnClose, &QToolButton::clicked, this, [this] { window()->close(); });
    imgtitle->setGeometry(rect());
    // The picture is lowered to the bottom of its siblings, so it never covers the caption or the
    // close button.
    imgtitle->lower();
}

void TSetTitlefame::setCaption(const QString &caption)
{
    FormCaption->setText(caption);
    FormCaption->adjustSize();
}

void TSetTitlefame::LoadSkin()
{
    LoadSkinPicture(ReadSkinIndex(), imgtitle, imgtitle);
}

void TSetTitlefame::resizeEvent(QResizeEvent *event)
{
    imgtitle->setGeometry(rect());
    // The close button keeps to the right edge whatever the dialog's width.
    btnClose->move(width() - 38, 3);
    QFrame::resizeEvent(event);
}

