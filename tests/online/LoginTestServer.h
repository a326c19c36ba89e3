#pragma once

// An in-process stand-in for the login handler of the web service, with the answers the tests
// need: accounts checked by their password hash, a fixed body, an HTTP status, an answer held
// back or delayed, a chain of redirects.

#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class LoginTestServer
{
public:
    // Accounts checks U and P against accounts; Fixed sends fixedBody; Status sends only the
    // status with no body; Hold leaves the request open with no reply.
    enum class Mode { Accounts, Fixed, Status, Hold };

    Mode mode = Mode::Accounts;
    QHash<QString, QString> accounts; // account -> password hash
    QByteArray fixedBody;
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    int redirects = 0; // how many redirects lie before the answer
    int delayMs = 0; // the answer comes this late
    // Called with each login request as it arrives.
    std::function<void()> onRequest;

    // Counted and filled only by login posts; requests on the hop route leave them as they were.
    int hits = 0;
    QByteArray lastBody;
    QByteArray lastContentType;
    QString lastUser;
    QString lastPassHash;

    LoginTestServer()
    {
        m_server.route(QStringLiteral("/Data/fmHandler.ashx"),
                       [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                           ++hits;
                           lastBody = request.body();
                           lastContentType = request.value("Content-Type");
                           const QHash<QString, QString> form = formFields(request.body());
                           lastUser = form.value(QStringLiteral("U"));
                           lastPassHash = form.value(QStringLiteral("P"));
                           if (onRequest)
                               onRequest();
                           // With redirects at 2 the client goes login, then /hop/1, then /hop/2,
                           // and hop 2 answers because 2 < 2 fails: exactly two 302 replies in
                           // all.
                           if (redirects > 0) {
                               responder.write(QByteArray(), {{"Location", "/hop/1"}},
                                               QHttpServerResponder::StatusCode::Found);
                               return;
                           }
                           answer(std::move(responder));
                       });
        m_server.route(
            QStringLiteral("/hop/<arg>"),
            [this](int hop, const QHttpServerRequest &, QHttpServerResponder &&responder) {
                if (hop < redirects) {
                    const QByteArray next = "/hop/" + QByteArray::number(hop + 1);
                    responder.write(QByteArray(), {{"Location", next}},
                                    QHttpServerResponder::StatusCode::Found);
                    return;
                }
                answer(std::move(responder));
            });
        // listen() gives the bound port, or 0 when listening failed; port() and baseUrl() report
        // that value as it is.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Splits an urlencoded body on '&' and skips pairs without '='. A '+' turns into a space
    // before percent decoding, so an encoded %2B stays a plus. A repeated name keeps its last
    // value.
    static QHash<QString, QString> formFields(const QByteArray &body)
    {
        QHash<QString, QString> fields;
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0)
                continue;
            QByteArray value = pair.mid(equals + 1);
            value.replace('+', ' ');
            fields.insert(QString::fromUtf8(pair.left(equals)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        }
        return fields;
    }

private:
    void answer(QHttpServerResponder &&responder)
    {
        if (mode == Mode::Hold) {
            // The responder stays in m_held for the life of the server and no reply is ever
            // written to it, so the client is left waiting.
            m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        if (delayMs > 0) {
            // The responder cannot be copied, so it moves into a shared pointer that the timer's
            // lambda can own. mode is read only when the timer fires, so a change made during the
            // delay decides the reply.
            auto later = std::make_shared<QHttpServerResponder>(std::move(responder));
            QTimer::singleShot(delayMs, [this, later] { write(*later); });
            return;
        }
        write(responder);
    }

    void write(QHttpServerResponder &responder)
    {
        switch (mode) {
        case Mode::Accounts: {
            // Success needs a non-empty account name that is present in accounts, and a hash equal
            // to the stored one exactly, letter case included.
            const bool ok = !lastUser.isEmpty() && accounts.contains(lastUser)
                && accounts.value(lastUser) == lastPassHash;
            responder.write(ok ? QByteArray("{\"result\":1}") : QByteArray("{\"result\":0}"),
                            "application/json");
            break;
        }
        case Mode::Fixed:
            responder.write(fixedBody, "application/json");
            break;
        case Mode::Status:
            responder.write(status);
            break;
        // Reached only when mode turned to Hold while a delayed reply waited; nothing is written
        // then.
        case Mode::Hold:
            break;
        }
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};
