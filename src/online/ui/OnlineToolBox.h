#pragma once

#include "catalogue/ui/frmToolBox.h"

class TLoginPanel;
class TUserLogin;
class TWebSharePanel;

// The tool box page with its online parts: the login panel and the share panel in the box at
// the top of the right-hand side.
class TOnlineToolBox : public TfrmToolBox
{
    Q_OBJECT
public:
    // `AUserLogin`: the process's login (TUserLogin::Shared() in the program).
    TOnlineToolBox(QWidget *parent, TUserLogin &AUserLogin);

    // The tool box's pictures at the first painting, with the login panel's.
    static QStringList FirstPaintPictures();

    TLoginPanel *LoginPanel = nullptr;
    TWebSharePanel *WebSharePanel = nullptr;

    // Shows the logged-in or the not-logged-in panel.
    void SetUserLogin(bool AValue);
    void btnLoginClick();
    void btnUnLoginClick();

protected:
    // The first step of the first initialisation.
    void InitShareButtons() override;
    // After the more count, before the news headlines: the remembered automatic login.
    void InitLogin() override;
};
