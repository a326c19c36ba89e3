/*
 * Puts the login and share panels into the placeholder frames pnlLogin and pnlWebShare that
 * TfrmToolBox provides, and forwards the tool box's login hooks to the login panel.
 */
#include "online/ui/OnlineToolBox.h"

#include "online/ui/LoginPanel.h"
#include "online/ui/WebSharePanel.h"
#include "shell/Common.h"

#include <QFrame>

TOnlineToolBox::TOnlineToolBox(QWidget *parent, TUserLogin &AUserLogin)
    : TfrmToolBox(parent)
{
    LoginPanel = new TLoginPanel(pnlLogin, AUserLogin);
    // Each panel fills its placeholder as sized at construction and does not follow later resizes.
    LoginPanel->setGeometry(pnlLogin->rect());
    // The page reads the share settings once, when it is made.
    WebSharePanel
        = new TWebSharePanel(pnlWebShare, ProgramPath(QStringLiteral("System/WebShare.ini")));
    WebSharePanel->setGeometry(pnlWebShare->rect());
}

QStringList TOnlineToolBox::FirstPaintPictures()
{
    // Adds the logo to the base list, so it is ready when the page first paints.
    return TfrmToolBox::FirstPaintPictures() << TLoginPanel::LogoPicture();
}

void TOnlineToolBox::InitShareButtons()
{
    WebSharePanel->LoadButtonPictures();
}

void TOnlineToolBox::InitLogin()
{
    LoginPanel->AutoLoginAfterFirstPaint();
}

void TOnlineToolBox::SetUserLogin(bool AValue)
{
    LoginPanel->SetUserLogin(AValue);
}

void TOnlineToolBox::btnLoginClick()
{
    LoginPanel->btnLoginClick();
}

void TOnlineToolBox::btnUnLoginClick()
{
    LoginPanel->btnUnLoginClick();
}
