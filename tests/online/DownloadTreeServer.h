#pragma once

// A download server for tests, on 127.0.0.1 with a free port: serves the files of a folder
// (the channels below it) by GET, counts requests per path, and for chosen paths can hold an
// answer after a part of the body until released, or send less than its Content-Length.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class DownloadTreeServer : public QObject
{

public:
    explicit DownloadTreeServer(const QString &root, QObject *parent = nullptr)
        : QObject(parent)
        , m_root(root)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString root() const { return m_root; }

    // Requests of a path so far ("/TVNUpdate/MoreTools/MoreToolsConfig.xml").
    int hits(const QString &path) const { return m_hits.value(path); }
    int hitsEndingWith(const QString &suffix) const
    {
        int n = 0;
        for (auto it = m_hits.cbegin(); it != m_hits.cend(); ++it)
            n += it.key().endsWith(suffix) ? it.value() : 0;
        return n;
    }
    QStringList requested() const { return m_order; }

    // Sends this many bytes of the file, then holds the answer until release().
    void holdAfter(const QString &path, qint64 bytes) { m_hold.insert(path, bytes); }
    // Sends this many bytes and closes, although the header promised the whole file; a
    // negative count sends the whole file again.
    void truncateAt(const QString &path, qint64 bytes)
    {
        if (bytes < 0)
            m_truncate.remove(path);
        else
            m_truncate.insert(path, bytes);
    }
    // Sends the rest of every held answer.
    void release()
    {
        m_hold.clear();
        const auto held = m_held;
        m_held.clear();
        for (const Held &h : held) {
            if (h.socket) {
                h.socket->write(h.rest);
                h.socket->flush();
            }
        }
    }
    // Open held answers whose connection is still up.
    int heldOpen() const
    {
        int n = 0;
        for (const Held &h : m_held)
            n += h.socket && h.socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    }

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        if (words.size() < 2)
            return;
        const QString path = QUrl::fromPercentEncoding(words.at(1));
        ++m_hits[path];
        m_order.append(path);
        QFile file(m_root + path);
        const bool inside = !path.contains(QLatin1String(".."));
        if (words.at(0) != "GET" || !inside || !file.open(QIODevice::ReadOnly)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray body = file.readAll();
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n";
        if (m_truncate.contains(path)) {
            socket->write(head + body.left(m_truncate.value(path)));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        if (m_hold.contains(path)) {
            const qint64 part = m_hold.value(path);
            socket->write(head + body.left(part));
            socket->flush();
            m_held.append({socket, body.mid(part)});
            return;
        }
        socket->write(head + body);
    }

    QString m_root;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, int> m_hits;
    QStringList m_order;
    QHash<QString, qint64> m_hold;
    QHash<QString, qint64> m_truncate;
    QList<Held> m_held;
};

// Copies a folder tree (the build's download tree into a test's own folder).
inline bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}
