#pragma once

// A misbehaving web server for the network fault tests, on a free port of 127.0.0.1. It reads
// each request whole, then answers by the fault set for the request's path: a good answer, a
// redirect loop, bytes that are no HTTP, an answer cut short by a close or a reset, an answer
// that drips one byte at a time, a server error, a 50 MB answer made as the client takes it, or
// no answer at all.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace faults {

enum class Fault {
    Good, // 200 with the body
    ServerError, // 500 with the body
    RedirectLoop, // 302 to the other of two addresses, for ever
    Garbage, // random bytes instead of an HTTP answer, then a close
    Truncated, // the body, announced 1000 bytes longer, then a close
    Reset, // the same, then a reset
    Drip, // headers, then one byte of the body every 50 ms for up to 20 s
    Huge, // a 50 MB body with its length announced
    HugeUnannounced, // a 50 MB body ended by the close
    Silent, // the request is read, and nothing is ever sent back
};

class FaultServer : public QObject
{
public:
    static constexpr qint64 HugeSize = 50LL * 1024 * 1024;

    FaultServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl(const QString &path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    // The fault for a path; unknown paths get 404.
    void set(const QByteArray &path, Fault fault, const QByteArray &body = {})
    {
        m_routes.insert(path, {fault, body});
    }

    // Requested paths, in order.
    const QList<QByteArray> &hits() const { return m_hits; }
    int hitCount(const QByteArray &path) const { return int(m_hits.count(path)); }
    // Bytes of answer bodies handed to the connections so far.
    qint64 bodyBytesSent() const { return m_bodySent; }

private:
    struct Route
    {
        Fault fault = Fault::Good;
        QByteArray body;
    };

    void accept(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray &line : buffer->left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < end + 4 + length)
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->remove(0, end + 4 + length);
            answer(socket, requestLine.value(1));
        });
    }

    void answer(QTcpSocket *socket, const QByteArray &path)
    {
        m_hits << path;
        const auto found = m_routes.constFind(path);
        if (found == m_routes.cend()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const Route &route = found.value();
        const QByteArray &body = route.body;
        switch (route.fault) {
        case Fault::Good:
            socket->write(head(200, body.size()) + body);
            m_bodySent += body.size();
            socket->disconnectFromHost();
            break;
        case Fault::ServerError:
            socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            break;
        case Fault::RedirectLoop: {
            // <path>/a and <path>/b send the client to each other.
            QByteArray other;
            if (path.endsWith("/a"))
                other = path.chopped(2) + "/b";
            else if (path.endsWith("/b"))
                other = path.chopped(2) + "/a";
            else
                other = path + "/a";
            if (!m_routes.contains(other))
                m_routes.insert(other, route);
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + other
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            break;
        }
        case Fault::Garbage: {
            QByteArray junk(4096, '\0');
            QRandomGenerator random(21);
            for (char &c : junk)
                c = char(random.bounded(256));
            junk[0] = '\x16'; // not even the start of a status line
            socket->write(junk);
            socket->disconnectFromHost();
            break;
        }
        case Fault::Truncated:
        case Fault::Reset:
            socket->write(head(200, body.size() + 1000) + body);
            m_bodySent += body.size();
            if (route.fault == Fault::Reset) {
                socket->flush();
                socket->waitForBytesWritten(1000);
                socket->abort();
            } else {
                socket->disconnectFromHost();
            }
            break;
        case Fault::Drip: {
            socket->write(head(200, 1000000));
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                if (++*sent > 400) { // 20 s
                    timer->stop();
                    socket->abort();
                    return;
                }
                socket->write(*sent == 1 ? "{" : " ");
                ++m_bodySent;
            });
            timer->start(50);
            break;
        }
        case Fault::Silent:
            break;
        case Fault::Huge:
        case Fault::HugeUnannounced: {
            const bool announced = route.fault == Fault::Huge;
            socket->write(announced ? head(200, HugeSize)
                                    : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                 "Connection: close\r\n\r\n"));
            auto left = std::make_shared<qint64>(HugeSize);
            auto feed = [this, socket, left] {
                // Keep about a megabyte in flight; made as the client takes it.
                while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
                    const qint64 n = std::min<qint64>(*left, 64 * 1024);
                    QByteArray chunk(n, ' ');
                    if (*left == HugeSize)
                        chunk.replace(0, 12, "{\"result\":1 ");
                    socket->write(chunk);
                    *left -= n;
                    m_bodySent += n;
                }
                if (*left == 0)
                    socket->disconnectFromHost();
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
            break;
        }
        }
    }

    static QByteArray head(int status, qint64 length)
    {
        return "HTTP/1.1 " + QByteArray::number(status)
            + " OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QList<QByteArray> m_hits;
    qint64 m_bodySent = 0;
};

} // namespace faults
