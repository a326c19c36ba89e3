#include "online/service/ThreadUpdate.h"

#include "core/CoreCommon.h"
#include "online/service/ServiceAnswer.h"
#include "online/service/ServicePage.h"
#include "platform/core/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace {

// How often a waiting request looks whether the thread is asked to end.
constexpr int kStopPollMs = 50;

QUrl ServiceAddress(const QString &ABaseUrl, const QString &APath)
{
    return QUrl(ServicePageUrl(ABaseUrl.trimmed(), APath));
}

// Puts the new list in place of the old one in one step: a reader finds either the old or the
// new file, never none and never half of one.
bool ReplaceFile(const QString &AFrom, const QString &ATo)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(AFrom).toStdString()),
                            std::filesystem::path(QFile::encodeName(ATo).toStdString()), error);
    return !error;
}

} // namespace

TThreadUpdate::TThreadUpdate(QObject *AWindwsHandle)
    : TThreadUpdate(AWindwsHandle, ProgramPath(QStringLiteral("System")), ServiceBaseUrl())
{
}

TThreadUpdate::TThreadUpdate(QObject *AWindwsHandle, const QString &ASystemDirectory,
                             const QString &AServiceBaseUrl)
    : FWindwsHandle(AWindwsHandle)
{
    const QDir system(ASystemDirectory);
    FNews = {system.filePath(QStringLiteral("Tools/News.tmp")),
             system.filePath(QStringLiteral("Tools/News.txt")),
             ServiceAddress(AServiceBaseUrl, QStringLiteral("/Data/newsHandler.ashx")),
             WM_NEWSUPDATED};
    FWebGuide = {system.filePath(QStringLiteral("WebGuide/WebGuide.tmp")),
                 system.filePath(QStringLiteral("WebGuide/WebGuide.txt")),
                 ServiceAddress(AServiceBaseUrl, QStringLiteral("/Data/siteHandler.ashx")),
                 WM_WEBGUIDEUPDATED};
}

TThreadUpdate::~TThreadUpdate()
{
    // The owner waits before freeing; this only covers an owner that did not.
    if (isRunning()) {
        requestInterruption();
        wait();
    }
}

void TThreadUpdate::Perform()
{
    start();
}

void TThreadUpdate::Stop()
{
    requestInterruption();
}

void TThreadUpdate::Wait()
{
    wait();
}

void TThreadUpdate::run()
{
    // Nothing may leave a thread's body: whatever fails ends the thread quietly, and the next
    // start tries again.
    try {
        Execute();
    } catch (...) {
    }
}

void TThreadUpdate::Execute()
{
    RunJob(FNews);
    if (isInterruptionRequested())
        return;
    RunJob(FWebGuide);
}

bool TThreadUpdate::RunJob(const Job &AJob)
{
    DeleteFileIfExists(AJob.tempFile);
    bool replaced = false;
    // The list file has to exist: the thread replaces lists, it never makes one.
    if (DownloadListFile(AJob.tempFile, AJob.address) && QFileInfo(AJob.listFile).isFile()
        && ReplaceFile(AJob.tempFile, AJob.listFile)) {
        replaced = true;
        PostToWindow(AJob.message);
    }
    DeleteFileIfExists(AJob.tempFile);
    return replaced;
}

bool TThreadUpdate::DownloadListFile(const QString &ATempFile, const QUrl &AAddress)
{
    if (!AAddress.isValid() || AAddress.scheme().isEmpty() || isInterruptionRequested())
        return false;

    // A client of its own per request, made on this thread; freeing it closes the connection.
    QNetworkAccessManager manager;
    QNetworkRequest request(AAddress);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(FReadTimeoutMs);

    QNetworkReply *reply = manager.post(request, QByteArray());
    reply->setReadBufferSize(256 * 1024);
    QByteArray body;
    bool refused = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (refused)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > MaxAnswerBytes) {
            refused = true;
            reply->abort();
            return;
        }
        body += reply->read(MaxAnswerBytes + 1 - body.size());
        if (body.size() > MaxAnswerBytes) {
            refused = true;
            body.clear();
            reply->abort();
        }
    });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stopPoll;
    stopPoll.setInterval(kStopPollMs);
    QObject::connect(&stopPoll, &QTimer::timeout, reply, [&] {
        if (isInterruptionRequested())
            reply->abort();
    });
    stopPoll.start();
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the thread is told to quit.
    if (!reply->isFinished())
        reply->abort();
    stopPoll.stop();

    if (refused || reply->error() != QNetworkReply::NoError)
        return false;
    body += reply->read(MaxAnswerBytes + 1 - body.size());
    if (body.size() > MaxAnswerBytes || !IsServiceAnswerAccepted(body))
        return false;
    return platform::saveWholeFile(ATempFile, body);
}

void TThreadUpdate::PostToWindow(int AMessage)
{
    // Handed to the GUI thread, which alone looks at the window pointer: a window that is
    // gone by then gets nothing.
    QMetaObject::invokeMethod(
        this,
        [this, AMessage] {
            if (FWindwsHandle)
                QCoreApplication::postEvent(FWindwsHandle, new QEvent(QEvent::Type(AMessage)));
        },
        Qt::QueuedConnection);
}
