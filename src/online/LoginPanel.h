#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class TKvUrlLabel;
class TUserLogin;

// The login panel of the tool box page (244 × 82, white): the account and user picture when
// logged in, the logo otherwise. Its login button and registration link stay hidden, as they
// always have; the automatic login at the page's first initialisation still runs.
class TLoginPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TLoginPanel(QWidget *parent, TUserLogin &AUserLogin);

    QFrame *pnlLogined = nullptr;
    QLabel *imgHeader = nullptr;
    QLabel *lblUser = nullptr;
    QLabel *lblUserName = nullptr;
    QPushButton *btnUnLogin = nullptr;

    QFrame *pnlNoLogin = nullptr;
    QLabel *imgLoginPic = nullptr;
    QPushButton *btnLogin = nullptr;
    TKvUrlLabel *lblRegister = nullptr;

    // Shows the logged-in panel with the account of the shared login, or logs out and shows
    // the logo.
    void SetUserLogin(bool AValue);
    // The login step of the page's first initialisation: the remembered automatic login,
    // silent whatever its outcome.
    void AutoLogin();

    void btnLoginClick();
    void btnUnLoginClick();
    void lblRegisterClick();

    TUserLogin &UserLogin() const { return FUserLogin; }

private:
    TUserLogin &FUserLogin;
};
