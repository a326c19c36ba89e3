#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// One running copy of a program per data folder. The first start takes a lock on a file in the
// data folder and listens on a local socket named after the user and the folder; a later
// start finds the lock held and asks the first, over that socket, to show its window. The
// lock is the kernel's (flock): it ends with its process however that ends, so a file left by
// a killed program holds nobody back.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `lockFile`: the lock in the data folder; `name`: the program's name in the socket name.
    SingleInstance(QString lockFile, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only running copy: the lock is ours and raise requests come in
    // as raiseRequested. False when another copy holds the lock (or it cannot be taken).
    bool acquire();
    // Asks the running copy to show its window; false when it could not be reached within
    // `timeoutMs` (it may still be starting up).
    bool askRunningToRaise(int timeoutMs) const;

    // The local socket's full path: in the user's private runtime folder, named after the user
    // and the data folder.
    QString serverName() const;

signals:
    void raiseRequested();

private:
    QString m_lockFile;
    QString m_name;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace platform
