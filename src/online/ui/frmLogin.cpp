/*
 * Implements the login dialog. The constructor builds a fixed layout and wires the signals. Each
 * show centres the dialog over its owner and runs FormShow, which loads the remembered account
 * from TUserLogin. A remembered password lives only as FRememberedHash, with a placeholder in the
 * box, and any user edit of either box clears it. btnLoginClick sends the remembered hash or the
 * hash of the typed text through BeginCheckLogin and returns at once. LoginAnswered later unlocks
 * the dialog, then saves, clears or keeps the stored login depending on the outcome.
 */
#include "online/ui/frmLogin.h"

#include "online/service/ServicePage.h"
#include "online/service/UserLogin.h"
#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/KvUrlLabel.h"
#include "shell/SetTitlefame.h"
#include "shell/UiFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

namespace {

// The application's style with "*" as the password character.
class StarPasswordStyle : public QProxyStyle
{
public:
    // A style of its own over a copy of the application's style (a proxy owns its base).
    StarPasswordStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }
    // Only the password-character hint is answered here; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// What the password box holds while a remembered password stands in it.
const QString kRememberedPlaceholder = QStringLiteral("********");

// Whether a key press changes the text of a line edit.
bool EditsText(const QKeyEvent *AKey)
{
    // Paste, cut, the delete variants and Backspace all change the text even though they type no
    // printable character.
    if (AKey->matches(QKeySequence::Paste) || AKey->matches(QKeySequence::Cut)
        || AKey->matches(QKeySequence::Delete) || AKey->matches(QKeySequence::DeleteStartOfWord)
        || AKey->matches(QKeySequence::DeleteEndOfWord) || AKey->key() == Qt::Key_Backspace
        || AKey->key() == Qt::Key_Delete)
        return true;
    const QString text = AKey->text();
    // A printable first character means typed text; arrows, Tab and bare modifiers carry empty or
    // non-printable text, so they leave the placeholder alone.
    return !text.isEmpty() && text.at(0).isPrint();
}

// The wait cursor while the login request holds the window.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TfrmLogin::TfrmLogin(QWidget *AOwner, TUserLogin &AUserLogin)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
    , FUserLogin(AUserLogin)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    // Fixed 357 × 276; pnlClient fills the whole rect and carries a sunken one-pixel frame.
    setFixedSize(357, 276);
    setFont(UiFont(12));

    pnlClient = new QFrame(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlClient->setLineWidth(1);
    pnlClient->setGeometry(rect());

    stlfm1 = new TSetTitlefame(pnlClient);
    stlfm1->setObjectName(QStringLiteral("stlfm1"));
    // The title spans the width minus the one-pixel frame on each side.
    stlfm1->setGeometry(1, 1, width() - 2, 31);
    stlfm1->setCaption(QStringLiteral("登录"));

    imgPicture = new QLabel(pnlClient);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setGeometry(8, 47, 141, 169);
    imgPicture->setScaledContents(true);
    imgPicture->setPixmap(BuiltinPicture(QStringLiteral("login_picture.png")));

    lblName = new QLabel(QStringLiteral("账户："), pnlClient);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->move(155, 64);
    lblName->adjustSize();
    edtName = new QLineEdit(pnlClient);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(201, 63, 116, 21);
    edtName->setAccessibleName(QStringLiteral("账户"));
    lblName->setBuddy(edtName);

    lblPassWord = new QLabel(QStringLiteral("密码："), pnlClient);
    lblPassWord->setObjectName(QStringLiteral("lblPassWord"));
    lblPassWord->move(155, 104);
    lblPassWord->adjustSize();
    edtPassWord = new QLineEdit(pnlClient);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setGeometry(201, 103, 116, 21);
    edtPassWord->setEchoMode(QLineEdit::Password);
    // The box masks with "*" as the login window always has, not the style's dot.
    auto *mask = new StarPasswordStyle;
    // Parented to the box so it is deleted with it; setStyle does not take ownership of the style.
    mask->setParent(edtPassWord);
    edtPassWord->setStyle(mask);
    edtPassWord->setAccessibleName(QStringLiteral("密码"));
    edtPassWord->setAcceptDrops(false);
    // The dialog sees the box's key presses before the box acts on them.
    edtPassWord->installEventFilter(this);
    lblPassWord->setBuddy(edtPassWord);

    cbxSavePassWord = new QCheckBox(QStringLiteral("记住密码"), pnlClient);
    cbxSavePassWord->setObjectName(QStringLiteral("cbxSavePassWord"));
    cbxSavePassWord->setGeometry(158, 142, 85, 17);
    cbxAutoLogin = new QCheckBox(QStringLiteral("自动登录"), pnlClient);
    cbxAutoLogin->setObjectName(QStringLiteral("cbxAutoLogin"));
    cbxAutoLogin->setGeometry(158, 169, 85, 17);
    // Auto-login starts disabled; only checking the remember box enables it.
    cbxAutoLogin->setEnabled(false);

    lblRegister = new TKvUrlLabel(QStringLiteral("免费注册"), pnlClient);
    lblRegister->setObjectName(QStringLiteral("lblRegister"));
    lblRegister->setFont(UiFont(12));
    lblRegister->move(265, 142);
    lblRegister->adjustSize();
    lblRegister->setCursor(Qt::PointingHandCursor);
    lblGetPassWord = new TKvUrlLabel(QStringLiteral("找回密码"), pnlClient);
    lblGetPassWord->setObjectName(QStringLiteral("lblGetPassWord"));
    lblGetPassWord->setFont(UiFont(12));
    lblGetPassWord->move(265, 169);
    lblGetPassWord->adjustSize();
    lblGetPassWord->setCursor(Qt::PointingHandCursor);

    // Starts with the refusal text but hidden; LoginAnswered sets the fitting text before showing
    // it.
    lblError = new QLabel(RefusedText(), pnlClient);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setGeometry(158, 199, 227, 17);
    QPalette red = lblError->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblError->setPalette(red);
    lblError->hide();

    btnLogin = new QPushButton(QStringLiteral("登录"), pnlClient);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(158, 234, 82, 31);
    // As the default button, Enter in either box starts the login.
    btnLogin->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭"), pnlClient);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(251, 234, 84, 31);

    setTabOrder(edtName, edtPassWord);
    setTabOrder(edtPassWord, cbxSavePassWord);
    setTabOrder(cbxSavePassWord, cbxAutoLogin);
    setTabOrder(cbxAutoLogin, lblRegister);
    setTabOrder(lblRegister, lblGetPassWord);
    setTabOrder(lblGetPassWord, btnLogin);
    setTabOrder(btnLogin, btnClose);

    connect(cbxSavePassWord, &QCheckBox::toggled, this,
            [this] { guarded(this, [this] { cbxSavePassWordPropertiesEditValueChanged(); }); });
    connect(btnLogin, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnLoginClick(); }); });
    // Close rejects directly, without going through guarded.
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(lblRegister, &TKvUrlLabel::clicked, this,
            [this] { guarded(this, [this] { lblRegisterClick(); }); });
    connect(lblGetPassWord, &TKvUrlLabel::clicked, this,
            [this] { guarded(this, [this] { lblGetPassWordClick(); }); });
    // Another account, or anything typed over the placeholder: the remembered hash is void.
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString &AText) {
        // textEdited fires only for user edits, not for setText in FormShow, so loading does not
        // void the memory. Example: remembered "ann", the user types "anna", the names differ, and
        // the box and hash are cleared.
        if (ShowsRememberedPassWord() && AText != FRememberedUser)
            ForgetRememberedPassWord(true);
    });
    connect(edtPassWord, &QLineEdit::textEdited, this, [this] {
        // Catches edits that arrive without a key press; the box keeps what was typed, and only
        // the hash is dropped, so the new text gets hashed.
        if (ShowsRememberedPassWord())
            ForgetRememberedPassWord(false);
    });
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        // Example: an owner frame at 100,100 sized 800 × 600 has its centre at (500, 400), so the
        // dialog moves to (322, 262).
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    // Runs after the base show on every show, so the boxes are refilled from stored data each
    // time.
    guarded(this, [this] { FormShow(); });
}

void TfrmLogin::FormShow()
{
    QString user, passHash;
    bool markPassWord = false, autoLogin = false;
    FUserLogin.LoadLogInfo(user, passHash, markPassWord, autoLogin);
    edtName->setText(user);
    FRememberedUser = user;
    FRememberedHash = passHash;
    // The box only ever holds the placeholder; the hash stays in FRememberedHash.
    edtPassWord->setText(passHash.isEmpty() ? QString() : kRememberedPlaceholder);
    cbxSavePassWord->setChecked(markPassWord);
    // Called directly because setChecked emits toggled only when the state changes, so an
    // unchanged box would leave auto-login out of step.
    cbxSavePassWordPropertiesEditValueChanged();
    // Auto-login goes with a remembered password only.
    cbxAutoLogin->setChecked(autoLogin && cbxAutoLogin->isEnabled());
    (user.isEmpty() ? edtName : edtPassWord)->setFocus();
    stlfm1->LoadSkin();
}

void TfrmLogin::cbxSavePassWordPropertiesEditValueChanged()
{
    if (cbxSavePassWord->isChecked()) {
        cbxAutoLogin->setEnabled(true);
    } else {
        // Unchecking remember also unchecks auto-login, so it is never saved without a remembered
        // password.
        cbxAutoLogin->setChecked(false);
        cbxAutoLogin->setEnabled(false);
    }
}

void TfrmLogin::ForgetRememberedPassWord(bool AClearBox)
{
    // The check must come before the hash is cleared, since ShowsRememberedPassWord reads the
    // hash.
    if (AClearBox && ShowsRememberedPassWord())
        edtPassWord->clear();
    FRememberedHash.clear();
}

void TfrmLogin::btnLoginClick()
{
    // A click while an answer is pending does nothing.
    if (FLoggingIn)
        return;
    const QString user = edtName->text();
    // An empty password box is hashed like any other text.
    const QString passHash = ShowsRememberedPassWord()
        ? FRememberedHash
        : TUserLogin::PassWordHash(edtPassWord->text());
    // The window stays live while the service answers; only a second login waits.
    FLoggingIn = true;
    btnLogin->setEnabled(false);
    setCursor(Qt::BusyCursor);
    lblError->hide();
    // The user and hash are captured by value, so the outcome is saved for what was sent even if
    // the boxes change meanwhile.
    FUserLogin.BeginCheckLogin(user, passHash, this, [this, user, passHash](TUserLogin::Outcome outcome) {
        guarded(this, [&] { LoginAnswered(user, passHash, outcome); });
    });
}

void TfrmLogin::LoginAnswered(const QString &AUser, const QString &APassHash,
                              TUserLogin::Outcome AOutcome)
{
    // The button and cursor are restored before the outcome is handled, so every path leaves the
    // dialog usable.
    FLoggingIn = false;
    btnLogin->setEnabled(true);
    unsetCursor();
    const bool mark = cbxSavePassWord->isChecked();
    const bool autoLogin = cbxAutoLogin->isChecked();
    switch (AOutcome) {
    case TUserLogin::Outcome::Accepted:
        // The hash is stored only when remember is checked; accept closes the dialog with
        // Accepted.
        FUserLogin.SaveLogInfo(AUser, mark ? APassHash : QString(), mark, autoLogin);
        accept();
        return;
    case TUserLogin::Outcome::Refused:
        // A refused login forgets the remembered account and password.
        FUserLogin.SaveLogInfo(QString(), QString(), mark, autoLogin);
        // Clears the placeholder too, so the next try needs a typed password.
        ForgetRememberedPassWord(true);
        lblError->setText(RefusedText());
        break;
    case TUserLogin::Outcome::NoAnswer:
        // Nothing was judged: what is remembered stays, and the user hears why.
        lblError->setText(UnreachableText());
        break;
    }
    // Keeps the accessible name in step with the shown message for screen readers.
    lblError->setAccessibleName(lblError->text());
    lblError->show();
    btnLogin->setFocus();
}

void TfrmLogin::lblRegisterClick()
{
    // Opens the service's registration page in the shell.
    ShellOpen(ServicePageUrl(QStringLiteral("/Register.aspx")));
}

void TfrmLogin::lblGetPassWordClick()
{
    // Opens the service's password recovery page in the shell.
    ShellOpen(ServicePageUrl(QStringLiteral("/GetPwd.aspx")));
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Typing over the placeholder starts a new password rather than adding to it.
    if (watched == edtPassWord && event->type() == QEvent::KeyPress && ShowsRememberedPassWord()
        && EditsText(static_cast<QKeyEvent *>(event)))
        ForgetRememberedPassWord(true);
    // The key is not consumed: after the box is cleared, the press still reaches it and starts the
    // new password.
    return QDialog::eventFilter(watched, event);
}
