#pragma once

#include "online/moretools/ToolsUpdateManage.h"

#include <QObject>

class QTimer;
class TDownloadItem;
class TMultiDownLoader;

// The more button's catalogue check run on the event loop: the steps of TToolsUpdateManage
// (catalogue, signature, comparison, pictures) with downloads that nothing waits for, under
// one overall deadline whatever the server does. `finished` comes once, with the result.
class TMoreToolsCheck : public QObject
{
    Q_OBJECT
public:
    enum Result {
        Found, // new or newer tools are ready for the window
        NoConnection, // the download server could not be reached, or not within the deadline
        NothingNew, // the catalogue holds nothing that is not installed already
        NotVerified, // a catalogue arrived but is not signed with the maker's key
    };
    Q_ENUM(Result)

    static constexpr int DeadlineMs = 15000;

    explicit TMoreToolsCheck(platform::RegistryStore AStore = platform::RegistryStore(),
                             QString APublicKeyFile = QString(), QObject *AParent = nullptr);
    ~TMoreToolsCheck() override;

    // Tests shorten both.
    void SetDeadline(int AMilliseconds) { FDeadlineMs = AMilliseconds; }
    void SetTimeout(int AMilliseconds);

    // Starts the check; returns at once.
    void Start();
    bool IsRunning() const { return FRunning; }
    Result result() const { return FResult; }
    int UpdateCount() const { return FManage.UpdateCount(); }
    const TToolsUpdateManage &Manage() const { return FManage; }

signals:
    void finished(int result);

private:
    void CatalogueArrived(TDownloadItem *AItem);
    void SignatureArrived(TDownloadItem *AItem);
    void PictureArrived();
    void End(Result AResult);

    TToolsUpdateManage FManage;
    TMultiDownLoader *FDownloader;
    QTimer *FDeadline;
    int FDeadlineMs = DeadlineMs;
    int FPicturesLeft = 0;
    bool FRunning = false;
    Result FResult = NoConnection;
};
