#pragma once

#include "shell/ShellPage.h"

class TfrmTools;

// The games page: the games catalogue as tiles over the whole page.
class TfrmGameBox : public ShellPage
{
    Q_OBJECT
public:
    explicit TfrmGameBox(QWidget *parent = nullptr);

    TfrmTools *frmTools1 = nullptr;

    // Sets the tile frame's kind and loads the games catalogue.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
};
