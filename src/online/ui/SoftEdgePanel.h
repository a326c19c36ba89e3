#pragma once

#include <QFrame>

// A white panel whose bottom edge fades into a thin grey line, as the boxes of the web guide
// page and the heading of the news panel have it.
class TSoftEdgePanel : public QFrame
{
    Q_OBJECT
public:
    explicit TSoftEdgePanel(QWidget *parent = nullptr, bool AEdge = true);

    bool hasEdge() const { return FEdge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool FEdge;
};
