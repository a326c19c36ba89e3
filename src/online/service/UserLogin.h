#pragma once

#include "platform/core/RegistryStore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// The login to the maker's web service and the remembered credentials (value `userinfo` of the
// installation store). The program has one instance (Shared()); every part that logs in or
// shows the login reaches it. A login only changes what the program shows.
//
// The remembered record never holds the password text: it keeps the value the login sends,
// the password hash, in its member "passhash", and leaves "password" empty. A record from an
// older version holding a password text is read, hashed and used, and written again without it.
class TUserLogin
{
public:
    static constexpr int ReadTimeoutMs = 10000;
    // Whatever the server does (silent, dripping, endless), a login is judged within this.
    static constexpr int DeadlineMs = 10000;
    static constexpr int MaxRedirects = 15;
    // A login answer is a few bytes; a longer one is dropped unread and counts as no answer.
    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;

    // `AStore`: where `userinfo` lives. `AServiceBaseUrl`: asked at every login for the
    // service's base address.
    explicit TUserLogin(platform::RegistryStore AStore = platform::RegistryStore(),
                        std::function<QString()> AServiceBaseUrl = {});
    // Requests still under way are dropped unanswered.
    ~TUserLogin();

    // The process's one instance, on the user's installation store and the configured service.
    static TUserLogin &Shared();

    // Tests shorten the read time-out and the overall deadline.
    void SetReadTimeout(int AMs) { FReadTimeoutMs = AMs; }
    int ReadTimeout() const { return FReadTimeoutMs; }
    void SetDeadline(int AMs) { FDeadlineMs = AMs; }
    int Deadline() const { return FDeadlineMs; }

    // What became of a login request: the service said yes, the service said no, or there
    // was no answer to judge (no connection, time-out, deadline, HTTP error, answer too long).
    enum class Outcome { Accepted, Refused, NoAnswer };
    using Done = std::function<void(Outcome)>;

    bool Logined() const { return FLogined; }
    QString UserName() const { return FUserName; }

    // POSTs U (the account) and P (the password hash) to <base>/Data/fmHandler.ashx and waits
    // for the answer, at most the read time-out between two pieces of it and the deadline in
    // all. Accepted: Logined
    // and UserName change to the account. Refused (any answer judged no): both are cleared.
    // No answer to judge (no connection, time-out, HTTP error, an answer over MaxAnswerBytes):
    // false, both stay as they were.
    bool CheckLogin(const QString &AUser, const QString &APassWord);
    // The same with the password hash already in hand (a remembered login).
    bool CheckLoginHash(const QString &AUser, const QString &APassHash);
    // Logs in with the remembered account when auto-login is remembered; otherwise false
    // without any request.
    bool AutoCheckLogin();

    // The window code's forms: the request runs on the event loop and `ADone` is called there
    // once, with Logined and UserName already changed as above, unless `AContext` is gone by
    // then. Nothing waits. The sync forms above wait in a local loop; windows never use them.
    void BeginCheckLogin(const QString &AUser, const QString &APassHash, QObject *AContext,
                         Done ADone);
    // No remembered auto-login: `ADone` gets NoAnswer on the next turn of the loop, no request.
    void BeginAutoCheckLogin(QObject *AContext, Done ADone);
    // Forgets the login in memory; the remembered record stays.
    void ClearLogin();

    // The remembered record: account, password hash (16 hex digits, empty when none) and the
    // two choices. A missing or unreadable record gives empty texts and two false choices. A
    // record of an older version that holds the password text is rewritten at once without it.
    void LoadLogInfo(QString &AUser, QString &APassHash, bool &AMarkPassWord,
                     bool &AAutoLogin) const;
    // Writes the record and returns the text written. `APassHash` is the password hash (or
    // empty; anything else is not stored); the password text itself is never stored. A store
    // that cannot be written remembers nothing.
    QString SaveLogInfo(const QString &AUser, const QString &APassHash, bool AMarkPassWord,
                        bool AAutoLogin) const;

    // The value of P: the 9th to 24th hex digits of the MD5 of the password's characters as
    // ASCII bytes, each character outside ASCII counting as "?".
    static QString PassWordHash(const QString &APassWord);
    // Whether a text is a password hash as PassWordHash writes it.
    static bool IsPassWordHash(const QString &AText);
    // "U=<account>&P=<hash>", each value percent-encoded as UTF-8 where it holds a space, a
    // control or non-ASCII character, or a character that is unsafe in an address or would
    // change the form (& = +).
    static QByteArray LoginBody(const QString &AUser, const QString &APassHash);

private:
    void Apply(const QString &AUser, Outcome AOutcome);

    platform::RegistryStore FStore;
    std::function<QString()> FServiceBaseUrl;
    int FReadTimeoutMs = ReadTimeoutMs;
    int FDeadlineMs = DeadlineMs;
    // Parent of the requests under way.
    std::unique_ptr<QObject> FRequests;
    bool FLogined = false;
    QString FUserName;
};
