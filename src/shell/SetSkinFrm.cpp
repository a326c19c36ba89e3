/*
 * Builds the skin picker: six scaled thumbnails on a sunken panel, each with a hidden marker
 * label, under a title bar. This window's event filter catches a click on a thumbnail and hands it
 * to thumbnailClicked, which runs the preview callback, moves the marker, stores the skin number
 * and copies the picture into the title. Skin numbers run from 1 to 6, while the arrays are
 * indexed 0 to 5.
 */
#include "shell/SetSkinFrm.h"

#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/SetTitlefame.h"

#include <QFile>
#include <QFont>
#include "platform/gui/PngFile.h"
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {

// Pixel rectangles on ImgPan for thumbnails 1 to 6, in two rows of three; markerPositions gives
// the top-left of each marker in the same order.
const QRect thumbnailRects[6] = {{4, 0, 115, 105},   {125, 1, 109, 105}, {238, 0, 110, 105},
                                 {4, 111, 112, 106}, {123, 112, 111, 105}, {241, 112, 105, 105}};
const QPoint markerPositions[6] = {{77, 87}, {189, 88}, {296, 87},
                                   {77, 197}, {189, 200}, {296, 198}};

} // namespace

QPixmap TSetSkinFrm::thumbnailPicture(int n)
{
    // The six skin pictures are built into the program; a build without them falls back to
    // the installed files, then to the bars' own picture.
    QImage builtin = platform::readPng(QStringLiteral(":/skins/img%1.png").arg(n));
    if (!builtin.isNull())
        return QPixmap::fromImage(std::move(builtin));
    // Second source: the installed file for skin n, read only as PNG.
    const QPixmap installed(SkinPictureFile(n), "png");
    if (!installed.isNull())
        return installed;
    return BuiltinPicture(QStringLiteral("skin_default.png"));
}

TSetSkinFrm::TSetSkinFrm(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SetSkinFrm"));
    setWindowTitle(QStringLiteral("皮肤设置"));
    setFixedSize(353, 259);
    setAutoFillBackground(true);

    SetTitlefame1 = new TSetTitlefame(this);
    SetTitlefame1->setObjectName(QStringLiteral("SetTitlefame1"));
    SetTitlefame1->setGeometry(0, 0, 353, 31);
    SetTitlefame1->setCaption(QStringLiteral("设置皮肤"));

    ImgPan = new QFrame(this);
    ImgPan->setObjectName(QStringLiteral("ImgPan"));
    ImgPan->setGeometry(0, 33, 353, 226);
    ImgPan->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    QFont markerFont(QStringLiteral("Tahoma"));
    markerFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    markerFont.setPixelSize(12);
    markerFont.setBold(true);
    for (int i = 0; i < 6; ++i) {
        img[i] = new QLabel(ImgPan);
        img[i]->setObjectName(QStringLiteral("img%1").arg(i + 1));
        img[i]->setGeometry(thumbnailRects[i]);
        img[i]->setScaledContents(true);
        img[i]->setPixmap(thumbnailPicture(i + 1));
        img[i]->setCursor(Qt::PointingHandCursor);
        // The window, not the label, sees the mouse; eventFilter turns a left release inside the
        // label into thumbnailClicked.
        img[i]->installEventFilter(this);
    }
    for (int i = 0; i < 6; ++i) {
        lb[i] = new QLabel(QStringLiteral("默认"), ImgPan);
        lb[i]->setObjectName(QStringLiteral("lb%1").arg(i + 1));
        lb[i]->setFont(markerFont);
        lb[i]->move(markerPositions[i]);
        lb[i]->adjustSize();
        // A marker sits over its thumbnail, so it lets clicks through to the picture beneath.
        lb[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        lb[i]->hide();
    }
}

void TSetSkinFrm::showMarker(int n)
{
    for (QLabel *marker : lb)
        marker->hide();
    // Any number outside 2 to 6 marks the first skin; for example, 0 and 9 both show lb[0].
    lb[(n >= 2 && n <= 6 ? n : 1) - 1]->show();
}

void TSetSkinFrm::showEvent(QShowEvent *event)
{
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->frameGeometry();
        // The window is centred on its owner's frame; with no owner, its position is left as it
        // is.
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    const int skin = ReadSkinIndex();
    SetTitlefame1->setCaption(QStringLiteral("设置皮肤"));
    showMarker(skin);
    QWidget::showEvent(event);
    // Each show reloads the title picture from the stored skin number, the same number the marker
    // was just set from.
    LoadSkinPicture(skin, SetTitlefame1->imgtitle, SetTitlefame1->imgtitle);
}

void TSetSkinFrm::thumbnailClicked(int n)
{
    // A number outside 1 to 6 does nothing, so no index below 0 or above 5 is used.
    if (n < 1 || n > 6)
        return;
    QLabel *thumbnail = img[n - 1];
    if (FSetSkinShow)
        FSetSkinShow(thumbnail);
    showMarker(n);
    WriteSkinIndex(n);
    SetTitlefame1->imgtitle->setPixmap(thumbnail->pixmap());
}

bool TSetSkinFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *release = static_cast<QMouseEvent *>(event);
        for (int i = 0; i < 6; ++i) {
            if (watched == img[i] && release->button() == Qt::LeftButton
                && img[i]->rect().contains(release->position().toPoint())) {
                thumbnailClicked(i + 1);
                // Returning true swallows the release, so the label never handles it; other
                // events, other buttons and releases outside the label go on to the base filter.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
