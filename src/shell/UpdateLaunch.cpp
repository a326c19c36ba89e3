#include "shell/Common.h"

#include "platform/AdapterAddress.h"
#include "platform/PathResolver.h"
#include "platform/Processes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <time.h>

namespace {

quint32 &startTick()
{
    static quint32 tick = 0;
    return tick;
}

} // namespace

void RegisterReportControls()
{
}

void UpdateOnline(QWidget *AHandle, bool AAutoUpdateFlag)
{
    Q_UNUSED(AHandle);
    const QString name = platform::programFileName(QStringLiteral("TvNUpdate"));
    QString path;
    if (!IsProcessRunning(name))
        path = ProgramPath(QStringLiteral("System/") + name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    platform::startDetached(path, {AAutoUpdateFlag ? QStringLiteral("True")
                                                   : QStringLiteral("False")});
}

QString ServiceBaseUrl()
{
    const QString url = ReadSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                                          QStringLiteral("WebUrl"))
                            .toString()
                            .trimmed();
    return url.isEmpty() ? QStringLiteral("http://127.0.0.1:8731") : url;
}

quint32 TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const quint64 ms = quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
    return quint32(ms);
}

quint32 StartTick()
{
    return startTick();
}

void TakeStartTick()
{
    startTick() = TickCount();
}

int UsageMinutes(quint32 startTick, quint32 nowTick)
{
    // Unsigned subtraction keeps the true span when the counter wrapped once.
    const quint32 elapsed = nowTick - startTick;
    const int minutes = int(elapsed / 1000u / 60u);
    return minutes == 0 ? 1 : minutes;
}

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
    QString base = serviceBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/Data/infoHandler.ashx"));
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
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The window is closing: nothing the user does may run in between.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    reply->readAll(); // the answer is ignored, errors included
    // Destroying the manager frees the reply and closes the connection.
}

void SendUsageReport()
{
    SendUsageReport(ServiceBaseUrl(), StartTick(), TickCount(), GetMacAddressText());
}
