/*
 * Builds a frameless, fixed-size dialog with a title strip on top and a label below it. The label
 * shows a picture drawn once in the constructor: a QR code of the service page address above a
 * caption line. When no service base URL is configured, the address is empty and only the caption
 * is drawn. Each time the dialog is shown, it centres itself over its owner's window and then lets
 * the title strip load its skin through guarded.
 */
#include "online/ui/frmWeiXin.h"

#include "online/service/QrCode.h"
#include "online/service/ServicePage.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"
#include "shell/UiFont.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kWidth = 527;
constexpr int kHeight = 432;
constexpr int kTitleHeight = 31;
const QString kCaption = QStringLiteral("扫一扫二维码，关注Tovarin微信公众号");

} // namespace

TfrmWeiXin::TfrmWeiXin(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmWeiXin"));
    setWindowTitle(QStringLiteral("微信"));
    setFixedSize(kWidth, kHeight);

    stlfm1 = new TSetTitlefame(this);
    stlfm1->setObjectName(QStringLiteral("stlfm1"));
    stlfm1->setGeometry(0, 0, kWidth, kTitleHeight);
    stlfm1->setCaption(QStringLiteral("微信"));

    const QString address = AccountAddress();
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    // The label fills the area below the title strip: 527 × (432 − 31) = 527 × 401. This is the
    // same size AccountPicture draws.
    img1->setGeometry(0, kTitleHeight, kWidth, kHeight - kTitleHeight);
    img1->setPixmap(QPixmap::fromImage(AccountPicture(address)));
    img1->setAccessibleName(QStringLiteral("微信二维码"));
    // With an empty address the description is the caption followed by the separator alone.
    img1->setAccessibleDescription(kCaption + QStringLiteral("：") + address);
}

QString TfrmWeiXin::AccountAddress()
{
    // No service configured: no code that would lead nowhere.
    if (ServiceBaseUrl().isEmpty())
        return {};
    return ServicePageUrl(QStringLiteral("/WeiXin.aspx"));
}

QImage TfrmWeiXin::AccountPicture(const QString &AAddress)
{
    QImage picture(kWidth, kHeight - kTitleHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);

    // The symbol in whole pixels a module, with its quiet zone, above the caption.
    const QrCode code = AAddress.isEmpty() ? QrCode() : QrCode::Encode(AAddress.toUtf8());
    const int area = 300;
    if (!code.isNull()) {
        // The symbol's side plus a quiet zone of four modules on each side. For example, a
        // 25-module symbol gives 33, scale 300 / 33 = 9, side 297, and origin x = (527 − 297) / 2
        // = 115.
        const int modules = code.size() + 8;
        // qMax keeps one pixel per module even when more than 300 modules are needed, though the
        // drawing then grows past the 300-pixel area.
        const int scale = qMax(1, area / modules);
        const int side = modules * scale;
        const QPoint origin((picture.width() - side) / 2, 30);
        const QPoint symbolOrigin = origin + QPoint(4 * scale, 4 * scale);
        for (int y = 0; y < code.size(); ++y)
            for (int x = 0; x < code.size(); ++x)
                if (code.isDark(x, y))
                    painter.fillRect(symbolOrigin.x() + x * scale, symbolOrigin.y() + y * scale,
                                     scale, scale, Qt::black);
        painter.setPen(QColor(0xd0, 0xd8, 0xe0));
        painter.drawRect(QRect(origin, QSize(side, side)).adjusted(0, 0, -1, -1));
    }

    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.setFont(UiFont(16));
    // The caption's place is fixed whether or not a code was drawn: y = 30 + 300 + 18 = 348, 30
    // high, so it ends at 378, inside the 401-pixel picture.
    painter.drawText(QRect(0, 30 + area + 18, picture.width(), 30), Qt::AlignCenter, kCaption);
    return picture;
}

void TfrmWeiXin::showEvent(QShowEvent *event)
{
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        // The dialog is moved before the base class shows it, using the frame of the owner's
        // top-level window, not the owner widget itself.
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    guarded(this, [this] { FormShow(); });
}

void TfrmWeiXin::FormShow()
{
    stlfm1->LoadSkin();
}
