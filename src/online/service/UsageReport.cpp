#include "online/service/UsageReport.h"

#include "core/CoreCommon.h"
#include "online/service/ServicePage.h"
#include "platform/core/AdapterAddress.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QByteArray UsageReportBody(const QString &macText, int minutes)
{
    return QStringLiteral("MAC=%1&TYPE=0&MIN=%2").arg(macText).arg(minutes).toUtf8();
}

QString GetMacAddressText()
{
    const QByteArray bytes = platform::firstAdapterAddress();
    if (bytes.size() != 6)
        return {};
    return QString::fromLatin1(bytes.toHex('-').toUpper());
}

void SendUsageReport(const QString &serviceBaseUrl, quint32 startTick, quint32 nowTick,
                     const QString &macText, int readTimeoutMs)
{
    const QUrl url(ServicePageUrl(serviceBaseUrl, QStringLiteral("/Data/infoHandler.ashx")));
    if (!url.isValid() || url.scheme().isEmpty())
        return;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(readTimeoutMs);

    QNetworkReply *reply =
        manager.post(request, UsageReportBody(macText, UsageMinutes(startTick, nowTick)));
    // The answer is ignored, errors included: what arrives is dropped at once, so a long
    // answer costs no memory.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply] { reply->skip(reply->bytesAvailable()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The window is closing: nothing the user does may run in between. The transfer time-out
    // alone would let a server that sends a byte now and then hold the program open for ever;
    // the whole exchange gets the read time-out.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(readTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    reply->readAll();
    // Destroying the manager frees the reply and closes the connection.
}

void SendUsageReport()
{
    SendUsageReport(ServiceBaseUrl(), StartTick(), TickCount(), GetMacAddressText());
}
