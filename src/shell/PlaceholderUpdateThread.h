#pragma once

#include <QThread>

// Stands in for the background update thread when the program plugs in none: runs and ends
// at once, and posts nothing.
class PlaceholderUpdateThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;

protected:
    void run() override {}
};
