#include "online/UserLogin.h"

#include "core/CoreCommon.h"
#include "online/ServiceAnswer.h"
#include "online/ServicePage.h"
#include "online/UserInfoRecord.h"
#include "platform/AppError.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kUserInfo = QStringLiteral("userinfo");
const QString kUser = QStringLiteral("user");
const QString kPassWord = QStringLiteral("password");
const QString kPassHash = QStringLiteral("passhash");
const QString kMarkPassWord = QStringLiteral("warkwassword");
const QString kAutoLogin = QStringLiteral("autologin");

// Characters sent as they are; everything else is percent-encoded. Besides spaces, controls,
// non-ASCII and the characters unsafe in addresses, & = and + are encoded too: left as they
// are they would split the form or turn into a space.
const QByteArray kKeptAsTheyAre = "-._~!$'(),;:@/?";

} // namespace

TUserLogin::TUserLogin(platform::RegistryStore AStore, std::function<QString()> AServiceBaseUrl)
    : FStore(std::move(AStore))
    , FServiceBaseUrl(std::move(AServiceBaseUrl))
{
    if (!FServiceBaseUrl)
        FServiceBaseUrl = [] { return ServiceBaseUrl(); };
}

TUserLogin &TUserLogin::Shared()
{
    static TUserLogin instance;
    return instance;
}

QString TUserLogin::PassWordHash(const QString &APassWord)
{
    QByteArray ascii;
    ascii.reserve(APassWord.size());
    // One byte per UTF-16 unit, as the ASCII conversion of the login has always done.
    for (QChar c : APassWord)
        ascii += c.unicode() < 0x80 ? char(c.unicode()) : '?';
    const QByteArray hex = QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(hex.mid(8, 16));
}

bool TUserLogin::IsPassWordHash(const QString &AText)
{
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{16}$"));
    return hash.match(AText).hasMatch();
}

QByteArray TUserLogin::LoginBody(const QString &AUser, const QString &APassHash)
{
    return "U=" + AUser.toUtf8().toPercentEncoding(kKeptAsTheyAre)
        + "&P=" + APassHash.toUtf8().toPercentEncoding(kKeptAsTheyAre);
}

TUserLogin::Outcome TUserLogin::PostLogin(const QString &AUser, const QString &APassHash) const
{
    const QUrl url(ServicePageUrl(FServiceBaseUrl(), QStringLiteral("/Data/fmHandler.ashx")));
    if (!url.isValid() || url.scheme().isEmpty())
        return Outcome::NoAnswer;

    // A manager of its own: destroying it closes the connection whatever happened.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(FReadTimeoutMs);

    QNetworkReply *reply = manager.post(request, LoginBody(AUser, APassHash));
    // The reply keeps what arrives until it is read: a server sending without end would fill
    // the memory. Past the bound the answer is dropped.
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &tooLong] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > MaxAnswerBytes)
            || reply->bytesAvailable() > MaxAnswerBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The login holds the window until it is judged; clicks and keys wait meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (tooLong || reply->error() != QNetworkReply::NoError)
        return Outcome::NoAnswer;
    return IsServiceAnswerAccepted(reply->readAll()) ? Outcome::Accepted : Outcome::Refused;
}

bool TUserLogin::CheckLogin(const QString &AUser, const QString &APassWord)
{
    return CheckLoginHash(AUser, PassWordHash(APassWord));
}

bool TUserLogin::CheckLoginHash(const QString &AUser, const QString &APassHash)
{
    switch (PostLogin(AUser, APassHash)) {
    case Outcome::Accepted:
        FUserName = AUser;
        FLogined = true;
        return true;
    case Outcome::Refused:
        FUserName.clear();
        FLogined = false;
        return false;
    case Outcome::NoAnswer:
        break;
    }
    return false;
}

bool TUserLogin::AutoCheckLogin()
{
    QString user, passHash;
    bool markPassWord = false, autoLogin = false;
    LoadLogInfo(user, passHash, markPassWord, autoLogin);
    if (!autoLogin)
        return false;
    return CheckLoginHash(user, passHash);
}

void TUserLogin::ClearLogin()
{
    FLogined = false;
    FUserName.clear();
}

void TUserLogin::LoadLogInfo(QString &AUser, QString &APassHash, bool &AMarkPassWord,
                             bool &AAutoLogin) const
{
    const QJsonObject record = DecodeUserInfo(FStore.readText(kUserInfo));
    AUser = record.value(kUser).toString();
    // An older version kept the password text; what the login needs is its hash.
    const QString passWord = record.value(kPassWord).toString();
    const QString passHash = record.value(kPassHash).toString().toLower();
    if (!passWord.isEmpty())
        APassHash = PassWordHash(passWord);
    else if (IsPassWordHash(passHash))
        APassHash = passHash;
    else
        APassHash.clear();
    AMarkPassWord = record.value(kMarkPassWord).toBool();
    AAutoLogin = record.value(kAutoLogin).toBool();
    // The password text leaves the disk as soon as it is met: the record is written again with
    // the same meaning, holding the hash only.
    if (!passWord.isEmpty())
        SaveLogInfo(AUser, APassHash, AMarkPassWord, AAutoLogin);
}

QString TUserLogin::SaveLogInfo(const QString &AUser, const QString &APassHash, bool AMarkPassWord,
                                bool AAutoLogin) const
{
    const QJsonObject record {
        {kUser, AUser},
        {kPassWord, QString()},
        {kPassHash, IsPassWordHash(APassHash) ? APassHash : QString()},
        {kMarkPassWord, AMarkPassWord},
        {kAutoLogin, AAutoLogin},
    };
    const QString text = EncodeUserInfo(record);
    try {
        FStore.write(kUserInfo, text);
    } catch (const AppError &) {
        // A store that cannot be written remembers nothing; the login itself stands.
    }
    return text;
}
