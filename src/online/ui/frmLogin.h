#pragma once

#include "online/service/UserLogin.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TKvUrlLabel;
class TSetTitlefame;

// The login dialog: account and password, the remember and auto-login choices, links to the
// service's registration and password pages. A successful login closes it with Accepted.
//
// A remembered password is never shown or kept as text: the password box then holds a
// placeholder of eight masked characters, and the login sends the remembered hash until the
// user types over it or changes the account.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *AOwner, TUserLogin &AUserLogin);

    QFrame *pnlClient = nullptr;
    TSetTitlefame *stlfm1 = nullptr;
    QLabel *imgPicture = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblPassWord = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QCheckBox *cbxSavePassWord = nullptr;
    QCheckBox *cbxAutoLogin = nullptr;
    TKvUrlLabel *lblRegister = nullptr;
    TKvUrlLabel *lblGetPassWord = nullptr;
    QLabel *lblError = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnClose = nullptr;

    // What lblError says when the service refused the account, and when it could not be
    // reached or gave no answer in time.
    static QString RefusedText() { return QStringLiteral("用户名或密码不正确"); }
    static QString UnreachableText() { return QStringLiteral("无法连接登录服务，请稍后再试"); }

    void FormShow();
    // Starts the login; the answer arrives later on the event loop (LoginAnswered).
    void btnLoginClick();
    // Whether a login is waiting for the service.
    bool LoggingIn() const { return FLoggingIn; }
    void cbxSavePassWordPropertiesEditValueChanged();
    void lblGetPassWordClick();
    void lblRegisterClick();

    // Whether the password box shows the remembered password's placeholder.
    bool ShowsRememberedPassWord() const { return !FRememberedHash.isEmpty(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ForgetRememberedPassWord(bool AClearBox);
    void LoginAnswered(const QString &AUser, const QString &APassHash,
                       TUserLogin::Outcome AOutcome);

    TUserLogin &FUserLogin;
    // The hash of the remembered password while its placeholder is shown; empty otherwise.
    QString FRememberedHash;
    QString FRememberedUser;
    bool FLoggingIn = false;
};
