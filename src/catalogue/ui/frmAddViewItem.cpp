/*
 * Builds a frameless, fixed-size dialog that collects one catalogue entry: a local program or a
 * web address, its name, a picture and a description. Every widget sits at fixed coordinates on
 * one sunken panel. The combo box and the three action buttons run their handlers through guarded,
 * because a handler may raise AppError. On each show that the program itself causes, FormShow
 * clears the chosen picture and applies FRunType to the combo box; the combo's handler then shows
 * or hides the file button and makes the address read-only or editable. Choosing a program fills
 * the address and name, and keeps an icon bitmap in FTempImageFile until it is replaced or the
 * dialog is destroyed.
 */
#include "catalogue/ui/frmAddViewItem.h"

#include "platform/core/AppError.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace {

// The preview label is 74 x 74; ShowPreview keeps pictures within 72 x 72, leaving a pixel on each
// side for the label's box frame.
constexpr int kPreviewSide = 74;

} // namespace

TfrmAddViewItem::TfrmAddViewItem(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAddViewItem"));
    setWindowTitle(QStringLiteral("添加应用"));
    setFixedSize(351, 418);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMain->setLineWidth(2);
    // The panel covers the whole fixed-size dialog, and every other widget is its child at fixed
    // coordinates.
    pnlMain->setGeometry(rect());

    SetTitlefame1 = new TSetTitlefame(pnlMain);
    SetTitlefame1->setObjectName(QStringLiteral("SetTitlefame1"));
    SetTitlefame1->setGeometry(2, 2, 347, 31);
    SetTitlefame1->setCaption(QStringLiteral("添加应用程序"));
    SetTitlefame1->setAccessibleName(QStringLiteral("添加应用程序"));
    SetTitlefame1->btnClose->setAccessibleName(QStringLiteral("关闭"));

    lblRunType
        = MakePlacedLabel(QStringLiteral("lblRunType"), QStringLiteral("应用类别"), {10, 48}, pnlMain);
    cbbRunType = new QComboBox(pnlMain);
    cbbRunType->setObjectName(QStringLiteral("cbbRunType"));
    cbbRunType->addItems({QStringLiteral("本地程序"), QStringLiteral("网络路径")});
    cbbRunType->setGeometry(88, 44, 129, 23);
    cbbRunType->setAccessibleName(QStringLiteral("应用类别"));
    lblRunType->setBuddy(cbbRunType);

    btnSelectFile = new QPushButton(QStringLiteral("选择本地路径"), pnlMain);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    btnSelectFile->setGeometry(228, 42, 93, 23);

    lblMc = MakePlacedLabel(QStringLiteral("lblMc"), QStringLiteral("应用名称"), {10, 81}, pnlMain);
    edtMC = new QLineEdit(pnlMain);
    edtMC->setObjectName(QStringLiteral("edtMC"));
    edtMC->setGeometry(88, 78, 233, 23);
    edtMC->setAccessibleName(QStringLiteral("应用名称"));
    lblMc->setBuddy(edtMC);

    lblFile = MakePlacedLabel(QStringLiteral("lblFile"), QStringLiteral("地址"), {12, 113}, pnlMain);
    edtFile = new QLineEdit(pnlMain);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setGeometry(88, 110, 233, 23);
    edtFile->setAccessibleName(QStringLiteral("地址"));
    lblFile->setBuddy(edtFile);

    lblImage
        = MakePlacedLabel(QStringLiteral("lblImage"), QStringLiteral("应用图标"), {12, 146}, pnlMain);
    btnSelectImage = new QPushButton(QStringLiteral("选择图片"), pnlMain);
    btnSelectImage->setObjectName(QStringLiteral("btnSelectImage"));
    btnSelectImage->setGeometry(88, 141, 129, 25);
    btnSelectImage->setAccessibleName(QStringLiteral("选择应用图标图片"));
    imgImageShow = new QLabel(pnlMain);
    imgImageShow->setObjectName(QStringLiteral("imgImageShow"));
    imgImageShow->setGeometry(88, 175, kPreviewSide, kPreviewSide);
    imgImageShow->setAlignment(Qt::AlignCenter);
    imgImageShow->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgImageShow->setAccessibleName(QStringLiteral("应用图标预览"));

    lblInfo = MakePlacedLabel(QStringLiteral("lblInfo"), QStringLiteral("应用介绍"), {16, 260}, pnlMain);
    cxmInfo = new QPlainTextEdit(pnlMain);
    cxmInfo->setObjectName(QStringLiteral("cxmInfo"));
    cxmInfo->setGeometry(88, 260, 233, 115);
    cxmInfo->setAccessibleName(QStringLiteral("应用介绍"));
    // Tab moves on to the buttons rather than into the text.
    cxmInfo->setTabChangesFocus(true);
    lblInfo->setBuddy(cxmInfo);

    btnOK = new QPushButton(QStringLiteral("确定"), pnlMain);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(88, 382, 65, 25);
    // As the default button, OK is pressed by Enter in the line edits, so Enter runs the same
    // checks in btnOKClick.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlMain);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(190, 382, 65, 25);

    // currentIndexChanged fires only when the index really changes, which is why FormShow calls
    // the handler itself when the index already matches.
    connect(cbbRunType, &QComboBox::currentIndexChanged, this,
            [this] { guarded(this, [this] { cbbRunTypePropertiesChange(); }); });
    connect(btnSelectFile, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnSelectFileClick(); }); });
    connect(btnSelectImage, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnSelectImageClick(); }); });
    connect(btnOK, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnOKClick(); }); });
    // Cancel has nothing to check, so it rejects directly without a guarded handler.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The title bar's close button closes the window, which a dialog answers with Cancel.
}

TfrmAddViewItem::~TfrmAddViewItem()
{
    // The bitmap is removed here, so a page that wants the program's icon must take it through
    // TempImageFile before it destroys the dialog.
    if (!FTempImageFile.isEmpty())
        DeleteFileIfExists(FTempImageFile);
}

void TfrmAddViewItem::showEvent(QShowEvent *event)
{
    // Centred on the main window, as the other dialogs are (Qt's own placement guesses a
    // window frame and lands 10 px left and 40 px up).
    if (QWidget *owner = parentWidget()) {
        // Centres on the owner's top-level frame: a frame at 0,0 sized 1000 x 700 has its centre
        // at (499, 349), and the 351 x 418 dialog moves to (324, 140).
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    // A window restored by the window system is not shown anew.
    if (event->spontaneous())
        return;
    // Deferred until the show has been handled, and guarded like the button handlers.
    guardedLater(this, [this] { FormShow(); });
}

void TfrmAddViewItem::FormShow()
{
    FImageFile.clear();
    // Any value other than 1 counts as a local program, so an FRunType of 5 selects index 0.
    const int runType = FRunType == 1 ? 1 : 0;
    // setCurrentIndex would emit nothing for the index already shown, so the handler is called
    // directly to set the button and the field.
    if (cbbRunType->currentIndex() == runType)
        cbbRunTypePropertiesChange();
    else
        cbbRunType->setCurrentIndex(runType); // runs the change
    SetTitlefame1->setCaption(QStringLiteral("添加应用程序"));
    SetTitlefame1->LoadSkin();
}

void TfrmAddViewItem::cbbRunTypePropertiesChange()
{
    const int index = cbbRunType->currentIndex();
    // An index of -1 (no selection) leaves FRunType unchanged, hides the file button and leaves
    // the address editable.
    if (index == 0 || index == 1)
        FRunType = index;
    const bool local = index == 0;
    btnSelectFile->setVisible(local);
    // A program path is only chosen; a web address is typed. The text stays either way.
    edtFile->setReadOnly(local);
}

void TfrmAddViewItem::btnSelectFileClick()
{
    // The chooser opens in the program's System/Tools folder.
    QFileDialog dialog(this, QStringLiteral("选择本地路径"),
                       ProgramPath(QStringLiteral("System/Tools/")));
    dialog.setObjectName(QStringLiteral("dlgSelectFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A cancelled chooser leaves every field as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QFileInfo file(dialog.selectedFiles().constFirst());
    // The address is taken even when the path is not a regular file; only a regular file also
    // gives a name and an icon.
    edtFile->setText(file.absoluteFilePath());
    if (!file.isFile())
        return;
    edtMC->setText(file.completeBaseName());

    // Only the preview of the last chosen program is kept.
    const QString bitmap = ExtractIconBitmap(file.absoluteFilePath());
    // The old bitmap is deleted only when the new path differs, so choosing the same program again
    // keeps the file it is about to show.
    if (!FTempImageFile.isEmpty() && FTempImageFile != bitmap)
        DeleteFileIfExists(FTempImageFile);
    FTempImageFile = bitmap;
    if (!bitmap.isEmpty() && QFileInfo(bitmap).isFile())
        ShowPreview(QImageReader(bitmap).read());
    else if (FImageFile.isEmpty())
        imgImageShow->clear();
}

QStringList TfrmAddViewItem::ImageFilters()
{
    return {QStringLiteral("所有图片 (*.jpg *.jpeg *.png *.bmp)"),
            QStringLiteral("Bitmap files(*.bmp)"), QStringLiteral("JPG(*.jpg)"),
            QStringLiteral("JPEG(*.jpeg)"), QStringLiteral("PNG(*.png)")};
}

void TfrmAddViewItem::btnSelectImageClick()
{
    QFileDialog dialog(this, QStringLiteral("选择图片"));
    dialog.setObjectName(QStringLiteral("dlgSelectImage"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(ImageFilters());
    // Starts on the all-pictures filter, so JPEG, PNG and BMP files are listed together.
    dialog.selectNameFilter(ImageFilters().constFirst());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    QImageReader reader(file);
    const QImage image = reader.read();
    // A picture that cannot be read is not taken: the tile could never show it.
    if (image.isNull())
        throw AppError(QStringLiteral("无法读取图片文件“%1”：%2").arg(file, reader.errorString()));
    // Set only after a successful read, so a choice that fails keeps the earlier picture and its
    // preview.
    FImageFile = file;
    ShowPreview(image);
}

void TfrmAddViewItem::ShowPreview(const QImage &image)
{
    if (image.isNull()) {
        imgImageShow->clear();
        return;
    }
    const QSize room(kPreviewSide - 2, kPreviewSide - 2);
    QImage shown = image;
    // Only larger pictures shrink, keeping their aspect ratio: 256 x 128 becomes 72 x 36, while a
    // 48 x 48 picture stays as it is and the label centres it.
    if (image.width() > room.width() || image.height() > room.height())
        shown = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgImageShow->setPixmap(QPixmap::fromImage(shown));
}

void TfrmAddViewItem::btnOKClick()
{
    // The check depends on FRunType: a local program needs an address naming an existing file, and
    // a web address needs both a name and an address.
    if (FRunType == 0 && !QFileInfo(edtFile->text()).isFile()) {
        ShowWarning(QStringLiteral("选择的文件不存在！"));
        return;
    }
    if (FRunType == 1 && (edtMC->text().isEmpty() || edtFile->text().isEmpty())) {
        ShowWarning(QStringLiteral("应用名称和地址，必须填写。"));
        return;
    }
    // Accepting makes exec return Accepted; the page then reads the fields, FImageFile and
    // TempImageFile.
    accept();
}
