#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

// The background thread that fetches the news list and the site list once per run. For each
// list it POSTs an empty form to the web service, keeps an accepted answer in a temporary
// file, puts it in place of the list file and tells the main window with a posted event
// (1126 news, 1127 web guide). It touches nothing else.
class TThreadUpdate : public QThread
{
    Q_OBJECT
public:
    static constexpr int WM_NEWSUPDATED = 1126;
    static constexpr int WM_WEBGUIDEUPDATED = 1127;
    static constexpr int ReadTimeoutMs = 5000;
    // Lists are a few kilobytes; a longer answer is refused without being read to its end.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

    // Made not started, with the files below the program directory and the service address of
    // the settings; the events go to `AWindwsHandle`.
    explicit TThreadUpdate(QObject *AWindwsHandle);
    // The same with the folder that holds Tools/ and WebGuide/ and the service base address.
    TThreadUpdate(QObject *AWindwsHandle, const QString &ASystemDirectory,
                  const QString &AServiceBaseUrl);
    ~TThreadUpdate() override;

    // Starts the thread.
    void Perform();
    // Asks the thread to end and returns at once: a request under way is dropped, the other
    // list is not fetched.
    void Stop();
    // Blocks until the thread has ended.
    void Wait();

    // Tests shorten the read time-out.
    void setReadTimeout(int AMilliseconds) { FReadTimeoutMs = AMilliseconds; }

protected:
    void run() override;

private:
    struct Job
    {
        QString tempFile;
        QString listFile;
        QUrl address;
        int message;
    };

    void Execute();
    bool RunJob(const Job &AJob);
    bool DownloadListFile(const QString &ATempFile, const QUrl &AAddress);
    void PostToWindow(int AMessage);

    // Read and cleared on the GUI thread only (events are handed over there).
    QPointer<QObject> FWindwsHandle;
    Job FNews;
    Job FWebGuide;
    int FReadTimeoutMs = ReadTimeoutMs;
};
