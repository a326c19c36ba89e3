#include "online/service/UserLogin.h"

#include "core/CoreCommon.h"
#include "online/service/ServiceAnswer.h"
#include "online/service/ServicePage.h"
#include "online/service/UserInfoRecord.h"
#include "platform/core/AppError.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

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

TUserLogin::~TUserLogin() = default;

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
    // Sixteen lower-case hex digits (checked by hand: the remembered login is read before the
    // first window, where a regular expression would load its engine).
    return AText.size() == 16 && std::all_of(AText.cbegin(), AText.cend(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
           });
}

QByteArray TUserLogin::LoginBody(const QString &AUser, const QString &APassHash)
{
    return "U=" + AUser.toUtf8().toPercentEncoding(kKeptAsTheyAre)
        + "&P=" + APassHash.toUtf8().toPercentEncoding(kKeptAsTheyAre);
}

void TUserLogin::BeginCheckLogin(const QString &AUser, const QString &APassHash,
                                 QObject *AContext, Done ADone)
{
    QPointer<QObject> context(AContext);
    auto finish = [this, AUser, context, done = std::move(ADone)](Outcome outcome) {
        Apply(AUser, outcome);
        if (context && done)
            done(outcome);
    };
    const QUrl url(ServicePageUrl(FServiceBaseUrl(), QStringLiteral("/Data/fmHandler.ashx")));
    if (!url.isValid() || url.scheme().isEmpty()) {
        // Still through the loop: callers get their answer the same way every time.
        QTimer::singleShot(0, [finish] { finish(Outcome::NoAnswer); });
        return;
    }

    // A manager of its own: deleting it closes the connection whatever happened.
    if (!FRequests)
        FRequests = std::make_unique<QObject>();
    auto *manager = new QNetworkAccessManager(FRequests.get());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(FReadTimeoutMs);

    QNetworkReply *reply = manager->post(request, LoginBody(AUser, APassHash));
    // The read time-out starts again with every byte: a dripping server would hold the login
    // for ever without an overall deadline.
    auto *deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    auto tooLong = std::make_shared<bool>(false);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    // The reply keeps what arrives until it is read: a server sending without end would fill
    // the memory. Past the bound the answer is dropped.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLong] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > MaxAnswerBytes)
            || reply->bytesAvailable() > MaxAnswerBytes) {
            *tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [manager, reply, deadline, tooLong, finish] {
                         deadline->stop();
                         Outcome outcome = Outcome::NoAnswer;
                         if (!*tooLong && reply->error() == QNetworkReply::NoError)
                             outcome = IsServiceAnswerAccepted(reply->readAll())
                                 ? Outcome::Accepted
                                 : Outcome::Refused;
                         manager->deleteLater();
                         finish(outcome);
                     });
    deadline->start(FDeadlineMs);
}

void TUserLogin::BeginAutoCheckLogin(QObject *AContext, Done ADone)
{
    QString user, passHash;
    bool markPassWord = false, autoLogin = false;
    LoadLogInfo(user, passHash, markPassWord, autoLogin);
    if (autoLogin) {
        BeginCheckLogin(user, passHash, AContext, std::move(ADone));
        return;
    }
    QPointer<QObject> context(AContext);
    QTimer::singleShot(0, [context, done = std::move(ADone)] {
        if (context && done)
            done(Outcome::NoAnswer);
    });
}

void TUserLogin::Apply(const QString &AUser, Outcome AOutcome)
{
    switch (AOutcome) {
    case Outcome::Accepted:
        FUserName = AUser;
        FLogined = true;
        break;
    case Outcome::Refused:
        FUserName.clear();
        FLogined = false;
        break;
    case Outcome::NoAnswer:
        break;
    }
}

bool TUserLogin::CheckLogin(const QString &AUser, const QString &APassWord)
{
    return CheckLoginHash(AUser, PassWordHash(APassWord));
}

bool TUserLogin::CheckLoginHash(const QString &AUser, const QString &APassHash)
{
    // For callers without a window (tests, tools): a local loop until the answer is judged.
    QObject context;
    QEventLoop loop;
    std::optional<Outcome> result;
    BeginCheckLogin(AUser, APassHash, &context, [&](Outcome outcome) {
        result = outcome;
        loop.quit();
    });
    if (!result)
        loop.exec();
    return result == Outcome::Accepted;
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
