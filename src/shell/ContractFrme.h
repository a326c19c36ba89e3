#pragma once

#include "shell/ShellPage.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TKvUrlLabel;

// The contact page: version, usage notes and the maker's addresses.
class TContractFrme : public ShellPage
{
    Q_OBJECT
public:
    explicit TContractFrme(QWidget *parent = nullptr);

    // Every time the page is shown; the first call makes the page's controls.
    void InitData() override;
    void CreateControls();

    QGroupBox *cxGroupBox1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *cxMemo1 = nullptr;
    QLabel *lbl1 = nullptr;
    TKvUrlLabel *lbl2 = nullptr;
    QLabel *cxLabel1 = nullptr;
    TKvUrlLabel *cxLabel3 = nullptr;
    QLabel *cxLabel4 = nullptr;
    QLabel *cxLabel2 = nullptr;

    static const QString CompanyName;
    static const QString ShopUrl;
    static const QString CompanyUrl;
};
