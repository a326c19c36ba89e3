#pragma once

#include "newsviewer/ConnectionProbe.h"

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;
class QUrl;
class QWebEngineView;
class TLinkLabel;

// The news viewer's window: the news page in a web view, or the offline notice while the
// page's server cannot be reached. The caption and the address come from the settings file,
// read again at every use.
class TNewSendFrm : public QWidget
{
    Q_OBJECT

public:
    // How long one reachability check may hold the window.
    static constexpr int CheckTimeoutMs = 1500;

    // `settingsFile` is NewSendConfig.ini; a missing file reads as empty values.
    explicit TNewSendFrm(const QString &settingsFile, QWidget *parent = nullptr);
    ~TNewSendFrm() override;

    void InitNewsPage();
    QString ReadNewsPath() const;
    bool IsNewsReachable();
    void SetPageStyle();

    QWidget *Panel1 = nullptr; // the page
    QWebEngineView *NewsWeb = nullptr;
    QWidget *Panel2 = nullptr; // the offline notice
    QLabel *Image2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;
    TLinkLabel *Label7 = nullptr; // "刷新"
    QLabel *Label8 = nullptr;
    QTimer *tmrInternet = nullptr;

private:
    void NewsWebDocumentComplete(const QUrl &URL, bool ok);
    void tmrInternetTimer();
    void Label4Click();
    void ShowNewsPage(bool page);

    QString FIniFile;
    ConnectionProbe FProbe;
    bool FbLoading = false; // the view is loading a page
    bool FbLoadOk = false; // the view's last load ended well
};
