/*
 * Shared helpers for the shell: thin wrappers over the platform's icon, shell-open and
 * context-menu code, loading a skin picture into up to two labels, placing labels by hand, message
 * boxes centred on the window in use, and switching stacked pages. Warnings and questions both go
 * through CentredBox, which takes as its owner the active modal dialog, or else the active window,
 * and recentres itself each time it is shown or resized.
 */
#include "shell/Common.h"

#include "platform/core/AppError.h"
#include "platform/gui/IconBitmap.h"
#include "platform/gui/PngFile.h"
#include "platform/gui/ShellOpen.h"
#include "shell/DisableMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

// ---- files ---------------------------------------------------------------------------------

QString ExtractIconBitmap(const QString &programPath)
{
    return platform::extractIconBitmap(programPath);
}

// ---- skins ---------------------------------------------------------------------------------

void ApplySkinPicture(const QPixmap &picture, QLabel *imageA, QLabel *imageB)
{
    // Null labels are skipped; the picture is stretched to each label's size.
    for (QLabel *image : {imageA, imageB}) {
        if (!image)
            continue;
        image->setPixmap(picture);
        image->setScaledContents(true);
    }
}

void LoadSkinPicture(int skin, QLabel *imageA, QLabel *imageB)
{
    // A missing skin file leaves the labels as they are; a file that exists but cannot be read
    // throws with the reader's message.
    const QString file = SkinPictureFile(skin);
    if (!QFileInfo::exists(file))
        return;
    QString error;
    QImage image = platform::readPng(file, &error);
    if (image.isNull())
        throw AppError(QStringLiteral("%1: %2").arg(file, error));
    // Converted in place: a second full-size copy of the picture costs start-up time.
    const QPixmap picture = QPixmap::fromImage(std::move(image));
    // Both labels get the same pixmap; null labels are skipped.
    for (QLabel *label : {imageA, imageB}) {
        if (label)
            label->setPixmap(picture);
    }
}

// ---- dialogs and pages ---------------------------------------------------------------------

QLabel *MakePlacedLabel(const QString &name, const QString &text, const QPoint &at,
                        QWidget *parent)
{
    // The label has no layout to size it, so adjustSize fits it to its text at the given point.
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

namespace {

// A box over the window the user works in, centred on it. Qt's own placement allows for a
// window frame it cannot measure and puts the box 10 px left and 40 px above the centre.
class CentredBox : public QMessageBox
{
public:
    // The owner is chosen before construction; with no active window it is null and the box stays
    // where Qt puts it.
    CentredBox(Icon icon, const QString &text)
        : QMessageBox(icon, QStringLiteral("提示"), text, NoButton, ownerWindow())
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box
        centre();
    }
    // The box settles its size once more after it is shown.
    void resizeEvent(QResizeEvent *event) override
    {
        QMessageBox::resizeEvent(event);
        if (isVisible())
            centre();
    }

private:
    void centre()
    {
        // move() places the frame: centre the frame.
        const QSize frame = frameGeometry().size();
        // For an owner frame centred at (500, 400) and a box frame of 300 x 120, the box moves to
        // (350, 340).
        if (const QWidget *owner = parentWidget())
            move(owner->window()->frameGeometry().center()
                 - QPoint(frame.width() / 2, frame.height() / 2));
    }
    // A modal dialog that is open is preferred, so the box is centred over it rather than over the
    // main window behind it.
    static QWidget *ownerWindow()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return QApplication::activeWindow();
    }
};

} // namespace

void ShowWarning(const QString &message)
{
    CentredBox box(QMessageBox::Warning, message);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

Answer AskQuestion(const QString &message, bool withCancel, int defaultButton)
{
    CentredBox box(QMessageBox::Question, message);
    QList<QPushButton *> buttons{box.addButton(QMessageBox::Yes), box.addButton(QMessageBox::No)};
    if (withCancel)
        buttons.append(box.addButton(QMessageBox::Cancel));
    // The buttons are Yes, No and Cancel in that order. defaultButton 2 picks No and 3 picks
    // Cancel; any other value, or 3 without a Cancel button, falls back to Yes through value()'s
    // default.
    const int index = defaultButton >= 2 && defaultButton <= 4 ? defaultButton - 1 : 0;
    box.setDefaultButton(buttons.value(index, buttons.first()));
    box.exec();
    // Any result other than Yes or No, including a box closed without pressing either, counts as
    // Cancel.
    const auto clicked = box.standardButton(box.clickedButton());
    if (clicked == QMessageBox::Yes)
        return Answer::Yes;
    if (clicked == QMessageBox::No)
        return Answer::No;
    return Answer::Cancel;
}

void ShowPageOnly(QStackedWidget *pages, int page)
{
    // A null stack or an index out of range leaves the current page as it is.
    if (pages && page >= 0 && page < pages->count())
        pages->setCurrentIndex(page);
}

// ---- shell ---------------------------------------------------------------------------------

void ShellOpen(const QString &target, const QString &workingDirectory)
{
    platform::shellOpen(target, workingDirectory);
}

// ---- context menus -------------------------------------------------------------------------

void DisableContextMenu(QWidget *control)
{
    // Hands the control to the one process-wide TDisableMenu.
    TDisableMenu::instance().DisableMenu(control);
}
