#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kRaise[] = "raise\n";

QString userName()
{
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("user");
}

} // namespace

SingleInstance::SingleInstance(QString lockFile, QString name, QObject *parent)
    : QObject(parent), m_lockFile(std::move(lockFile)), m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held: a start that opened the old file finds it gone and retries.
    ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_lockFd);
}

namespace {

// The lock on `path`, or -1 when another process holds it or the file cannot be opened.
int lockFile(const QByteArray &path)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd);
            return -1;
        }
        // The holder we waited on may have removed the file meanwhile: only the file still
        // under the name counts.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

QString SingleInstance::serverName() const
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_lockFile).absolutePath());
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
    // Letters, digits and _.- stay; anything else becomes _. (By hand: a regular expression
    // here would load its engine before the first window.)
    QString safeUser = userName();
    for (QChar &c : safeUser) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '_' || u == '.' || u == '-';
        if (!kept)
            c = u'_';
    }
    // The runtime folder belongs to the user alone (mode 0700): nobody else can take the name
    // first or talk to the socket.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString file = QStringLiteral("%1-%2-%3").arg(m_name, safeUser.left(32), tag);
    return runtime.isEmpty() ? file : QDir(runtime).filePath(file);
}

bool SingleInstance::acquire()
{
    if (m_lockFd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_lockFile).absolutePath());
    m_lockFd = lockFile(QFile::encodeName(m_lockFile));
    if (m_lockFd < 0)
        return false;
    // Who holds it, for a person looking. Not flushed to disk: the kernel's lock is the truth,
    // and a flush would hold up every start on a slow disk.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n';
    if (::ftruncate(m_lockFd, 0) != 0 || ::write(m_lockFd, holder.constData(), holder.size()) < 0)
        qWarning("Cannot note the holder in %s", qPrintable(m_lockFile));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName();
    if (!m_server->listen(name)) {
        // A socket file left by a killed copy: the lock is ours, so nobody listens there.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            qWarning("No raise requests can be received on %s: %s", qPrintable(name),
                     qPrintable(m_server->errorString()));
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n'))
                    emit raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::askRunningToRaise(int timeoutMs) const
{
    // The running copy may hold the lock a moment before it listens: try again until the end.
    const QDeadlineTimer deadline(timeoutMs);
    const QString name = serverName();
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            socket.write(kRaise);
            const bool sent = socket.flush() || socket.bytesToWrite() == 0
                || socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            if (sent)
                return true;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace platform
