#pragma once

#include "online/service/WebShare.h"

#include <QWidget>

#include <memory>

class QLabel;
class TKVSpeedButton;

// The share panel of the tool box page (244 × 76, white): four buttons that open the share
// page of a social network in the browser, and one that shows the WeChat window.
class TWebSharePanel : public QWidget
{
    Q_OBJECT
public:
    // Reads `AWebShareFile` (System/WebShare.ini in the program) once, now. Share addresses go
    // to `AOpen`, the shell when none is given.
    TWebSharePanel(QWidget *parent, const QString &AWebShareFile, TWebShare::Opener AOpen = {});
    ~TWebSharePanel() override;

    QLabel *lblShare = nullptr;
    QLabel *lblWatch = nullptr;
    TKVSpeedButton *btnQQ = nullptr;
    TKVSpeedButton *btnQQWB = nullptr;
    TKVSpeedButton *btnSinaWB = nullptr;
    TKVSpeedButton *btnSohu = nullptr;
    TKVSpeedButton *btnWeiXin = nullptr;

    // The buttons' pictures from System/Skin/ModelButtons (the first step of the page's first
    // initialisation).
    void LoadButtonPictures();

    void btnQQClick();
    void btnQQWBClick();
    void btnSinaWBClick();
    void btnSohuClick();
    void btnWeiXinClick();

    const TWebShare &WebShare() const { return *FWebShare; }

private:
    TKVSpeedButton *ShareButton(const QString &AName, const QString &AHint, int ALeft, int ATop);

    std::unique_ptr<TWebShare> FWebShare;
};
