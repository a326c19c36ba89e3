#include "platform/core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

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

SingleInstance::~SingleInstance() = default;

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
    QDir().mkpath(QFileInfo(m_lockFile).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_lockFile);
    // The lock lives as long as the program: only a dead owner makes it stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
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
