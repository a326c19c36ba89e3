#pragma once

#include <QThread>

// Stands in for the background update thread until the online library provides it: runs and
// ends at once, and posts nothing.
class PlaceholderUpdateThread : public QThread
{
    Q_OBJECT
public:
    explicit PlaceholderUpdateThread(QObject *mainWindow, QObject *parent = nullptr)
        : QThread(parent), m_mainWindow(mainWindow)
    {
    }
    QObject *mainWindow() const { return m_mainWindow; }

protected:
    void run() override {}

private:
    QObject *m_mainWindow;
};
