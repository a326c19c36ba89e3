#pragma once

#include "shell/ShellPage.h"

#include <memory>

class QLabel;
class TSoftEdgePanel;
class TToolsMgr;

// The web guide page: four boxes of site links from the site list file, stacked from top to
// bottom: "Marrel" (21 links), "考试" (21), "协会" (28) and "行业" (28), seven to a row.
class TWebGuideFrme : public ShellPage
{
    Q_OBJECT
public:
    explicit TWebGuideFrme(QWidget *parent = nullptr);
    ~TWebGuideFrme() override;

    // Every show of the page; loads the links the first time only.
    void IniData() override;
    // Reloads all four boxes; also when the site list file was replaced.
    void InitWebGuide() override;

    TSoftEdgePanel *pnlKV = nullptr;
    TSoftEdgePanel *pnlKS = nullptr;
    TSoftEdgePanel *pnlXH = nullptr;
    TSoftEdgePanel *pnlHY = nullptr;
    QLabel *lblKv = nullptr;
    QLabel *lblKS = nullptr;
    QLabel *lblXH = nullptr;
    QLabel *lblHY = nullptr;

    bool FFirstInit = true;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();

    // Used only for its site list reader.
    std::unique_ptr<TToolsMgr> FToolsMgr;
};
