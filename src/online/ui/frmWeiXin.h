#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class TSetTitlefame;

// The window for following the maker's WeChat account: a QR code of the account's address with
// a caption line below it.
class TfrmWeiXin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWeiXin(QWidget *AOwner);

    TSetTitlefame *stlfm1 = nullptr;
    QLabel *img1 = nullptr;

    // The address the QR code holds: the maker's WeChat account page of the web service.
    static QString AccountAddress();
    // The picture of the window (527 × 401): the QR code of `AAddress`, the caption below.
    static QImage AccountPicture(const QString &AAddress);

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};
