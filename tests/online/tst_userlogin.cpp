/*
 * Exercises TUserLogin, the account login client, end to end: how it hashes passwords and builds
 * the form body, how it judges each kind of answer from an HTTP login service, and how it writes
 * and reads the remembered record in a per-test settings file. Network cases run against
 * LoginTestServer, FaultServer or a DevService on a local port. Each TUserLogin is handed a lambda
 * that returns the base address, so a test can point it elsewhere between calls. Every test
 * function, and every data row, gets a fresh temporary directory from init(), so no record or
 * login carries over. Record tests also reach the same file through platform::RegistryStore, to
 * plant values or to read back exactly what was stored.
 */
#include "FaultServer.h"
#include "LoginTestServer.h"
#include "devservice/DevService.h"
#include "online/service/UserInfoRecord.h"
#include "online/service/UserLogin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Holds the four values LoadLogInfo fills. The flags start true, so a test expecting false proves
// LoadLogInfo wrote them rather than leaving them alone.
struct Remembered
{
    QString user;
    QString passHash;
    bool markPassWord = true;
    bool autoLogin = true;
};

// Reads the remembered record into a fresh Remembered. Each call goes to the store again, which
// olderRecordWithPasswordText relies on when it checks that a second read writes nothing.
Remembered load(const TUserLogin &login)
{
    Remembered r;
    login.LoadLogInfo(r.user, r.passHash, r.markPassWord, r.autoLogin);
    return r;
}

// The record's JSON as the store holds it, read without the program's own decoder.
QByteArray storedAnsiBytes(const QString &text)
{
    // The stored text is Base64, so the Latin-1 conversion keeps every character as it is.
    QByteArray base64 = text.toLatin1();
    // Line breaks are dropped so only the Base64 text reaches the decoder.
    base64.replace("\r\n", "");
    return QByteArray::fromBase64(base64);
}

} // namespace

class TestUserLogin : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths resolve to test locations, so nothing resolved that way lands
    // in the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // init runs before each test function and each of its data rows. Replacing the pointer
        // deletes the previous temporary directory, and with it any settings file an earlier row
        // wrote.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void passWordHash_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        // Expected values: the middle 16 hex digits of the MD5 of the ASCII bytes.
        QTest::newRow("empty password") << QString() << "8fe098c8825a99e7";
        QTest::newRow("abc") << "abc"
                             << "3cd24fb0d6963f7d";
        QTest::newRow("stand-in's demo password") << "tvn2024"
                                                  << "997ed207117ec857";
        QTest::newRow("Chinese characters count as ?") << "密码"
                                                       << "c47822bce772cf6c";
        QTest::newRow("Chinese between ASCII") << "a密b"
                                               << "f21a9d699d896ea2";
        QTest::newRow("same as typing ?") << "??"
                                          << "c47822bce772cf6c";
    }

    void passWordHash()
    {
        QFETCH(QString, password);
        QFETCH(QString, hash);
        QCOMPARE(TUserLogin::PassWordHash(password), hash);
        // Every value PassWordHash returns must also pass IsPassWordHash, the check that tells a
        // hash from other text.
        QVERIFY(TUserLogin::IsPassWordHash(hash));
    }

    void loginBody_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("body");
        // The body is always U= with the account, then & and P= with the hash. Every row uses the
        // same hash of "abc".
        QTest::newRow("plain account") << "demo" << QByteArray("U=demo&P=3cd24fb0d6963f7d");
        // The account is percent-encoded from its UTF-8 bytes, each byte as %XX in upper-case hex.
        QTest::newRow("Chinese account in UTF-8")
            << "张三" << QByteArray("U=%E5%BC%A0%E4%B8%89&P=3cd24fb0d6963f7d");
        // A space becomes %20, not a plus sign, and the angle brackets, hash sign, braces and bar
        // are encoded too.
        QTest::newRow("space and unsafe characters")
            << "a b<c>#{|}" << QByteArray("U=a%20b%3Cc%3E%23%7B%7C%7D&P=3cd24fb0d6963f7d");
        // Encoding &, = and + keeps an account name from adding its own P field, or from having a
        // plus read back as a space.
        QTest::newRow("form characters cannot split the form")
            << "a&P=x+y" << QByteArray("U=a%26P%3Dx%2By&P=3cd24fb0d6963f7d");
        // The percent sign itself becomes %25, so the server decodes "x%41" back to those four
        // characters.
        QTest::newRow("a percent sign is encoded")
            << "x%41" << QByteArray("U=x%2541&P=3cd24fb0d6963f7d");
        // The dot and the at sign pass through unencoded.
        QTest::newRow("mail address stays readable")
            << "li.si@example.com" << QByteArray("U=li.si@example.com&P=3cd24fb0d6963f7d");
    }

    void loginBody()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, body);
        // The hash is always of "abc", so only the U part differs between rows.
        QCOMPARE(TUserLogin::LoginBody(user, TUserLogin::PassWordHash(QStringLiteral("abc"))),
                 body);
    }

    // The request as the server sees it.
    void request()
    {
        LoginTestServer server;
        QVERIFY(server.port() != 0);
        server.accounts.insert(QStringLiteral("张三"), TUserLogin::PassWordHash("秘密pw"));
        // The base address ends in two extra slashes. The login must still reach the server's
        // handler, counted once below.
        TUserLogin login(store(), [&] { return server.baseUrl() + QStringLiteral("//"); });

        QVERIFY(login.CheckLogin(QStringLiteral("张三"), QStringLiteral("秘密pw")));
        QCOMPARE(server.hits, 1);
        // startsWith allows a charset or other parameter after the media type.
        QVERIFY(server.lastContentType.startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(server.lastUser, QStringLiteral("张三"));
        QCOMPARE(server.lastPassHash, TUserLogin::PassWordHash(QStringLiteral("??pw")));
        // The whole body is checked byte for byte: the account in percent-encoded UTF-8 and the
        // hash in plain ASCII.
        QCOMPARE(server.lastBody,
                 QByteArray("U=%E5%BC%A0%E4%B8%89&P=")
                     + TUserLogin::PassWordHash("??pw").toLatin1());
        // Acceptance also changes the login's own state: logged in, under the name as typed.
        QVERIFY(login.Logined());
        QCOMPARE(login.UserName(), QStringLiteral("张三"));
    }

    // The local stand-in of the web service: its own demo account, and a Chinese account in a
    // data folder of the test.
    void againstTheStandIn_data()
    {
        // shippedData chooses between the service's default data folder, which has the demo
        // account, and a folder this test writes.
        QTest::addColumn<bool>("shippedData");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("demo account") << true << "demo"
                                      << "tvn2024" << true;
        QTest::newRow("demo, wrong password") << true << "demo"
                                              << "tvn2025" << false;
        QTest::newRow("unknown account") << true << "nobody"
                                         << "tvn2024" << false;
        // An empty account is refused and leaves the login logged out with no name.
        QTest::newRow("empty account") << true << QString() << QString() << false;
        QTest::newRow("Chinese account and password") << false << "张三"
                                                      << "密码pw" << true;
        // Typing the question marks themselves logs in, since they hash the same as the Chinese
        // characters.
        QTest::newRow("Chinese password hashed as ?") << false << "张三"
                                                      << "??pw" << true;
        QTest::newRow("Chinese account, wrong password") << false << "张三"
                                                         << "pw" << false;
    }

    void againstTheStandIn()
    {
        QFETCH(bool, shippedData);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QString data = DevService::defaultDataDirectory();
        if (!shippedData) {
            // The folder lives in the per-test temporary directory, so it is gone after this row.
            data = m_dir->filePath(QStringLiteral("service"));
            QDir().mkpath(data);
            QFile accounts(data + QStringLiteral("/accounts.json"));
            QVERIFY(accounts.open(QIODevice::WriteOnly));
            // The hash of "??pw", as the stand-in keeps it.
            accounts.write(
                QStringLiteral("{\"accounts\":[{\"user\":\"张三\",\"P\":\"6d2491b6b09c894a\"}]}")
                    .toUtf8());
        }
        // The service reads its accounts from data. A zero from listen is taken as failure.
        DevService service(data);
        QStringList log;
        // Every log line of the service is collected, so the final check can find the login line.
        service.setLog([&](const QString &line) { log << line; });
        QVERIFY(service.listen() != 0);
        TUserLogin login(store(), [&] { return service.baseUrl(); });

        // The result, the logged-in state and the user name must all agree with the row. A refused
        // login leaves no name behind.
        QCOMPARE(login.CheckLogin(user, password), accepted);
        QCOMPARE(login.Logined(), accepted);
        QCOMPARE(login.UserName(), accepted ? user : QString());
        // The stand-in saw the account as it was typed.
        QVERIFY2(log.join('\n').contains(
                     QStringLiteral("login U=%1 %2").arg(user, accepted ? "accepted" : "refused")),
                 qPrintable(log.join('\n')));
    }

    // What each answer does to a login that stood before: accepted answers log the new account
    // in, refusals log out, failures before an answer can be judged leave it as it was.
    void outcomes_data()
    {
        // mode carries a LoginTestServer::Mode as int and is cast back in outcomes().
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<QString>("after"); // "new", "none" or "old"
        using M = LoginTestServer::Mode;
        const int ok = 200;
        // The number 1 is accepted. So are the string "1" and the number 7 below, so acceptance is
        // not tied to the number 1 alone.
        QTest::newRow("result 1") << int(M::Fixed) << QByteArray("{\"result\":1}") << ok << 0
                                  << "new";
        QTest::newRow("result \"1\"")
            << int(M::Fixed) << QByteArray("{\"result\":\"1\"}") << ok << 0 << "new";
        QTest::newRow("result 7") << int(M::Fixed) << QByteArray("{\"result\":7}") << ok << 0
                                  << "new";
        // The answer starts with the FF FE byte order mark. The 24 bytes are the twelve characters
        // of the JSON text at two bytes each, leaving out the terminating zero.
        QTest::newRow("UTF-16 answer with its mark") << int(M::Fixed)
                                                     << QByteArray("\xFF\xFE")
                + QByteArray(reinterpret_cast<const char *>(u"{\"result\":1}"), 24)
                                                     << ok << 0 << "new";
        // From here on, each well-formed answer that does not accept the account counts as a
        // refusal and logs out. That covers zero, "0", true, a missing result, text, a fraction,
        // non-JSON, a JSON array and an empty body.
        QTest::newRow("result 0") << int(M::Fixed) << QByteArray("{\"result\":0}") << ok << 0
                                  << "none";
        QTest::newRow("result \"0\"")
            << int(M::Fixed) << QByteArray("{\"result\":\"0\"}") << ok << 0 << "none";
        QTest::newRow("result true")
            << int(M::Fixed) << QByteArray("{\"result\":true}") << ok << 0 << "none";
        QTest::newRow("result missing")
            << int(M::Fixed) << QByteArray("{\"message\":\"ok\"}") << ok << 0 << "none";
        QTest::newRow("result \"yes\"")
            << int(M::Fixed) << QByteArray("{\"result\":\"yes\"}") << ok << 0 << "none";
        QTest::newRow("result 1.5")
            << int(M::Fixed) << QByteArray("{\"result\":1.5}") << ok << 0 << "none";
        QTest::newRow("not JSON") << int(M::Fixed) << QByteArray("<html>hello</html>") << ok << 0
                                  << "none";
        QTest::newRow("JSON array")
            << int(M::Fixed) << QByteArray("[{\"result\":1}]") << ok << 0 << "none";
        QTest::newRow("empty answer") << int(M::Fixed) << QByteArray() << ok << 0 << "none";
        // HTTP errors are not judged as refusals, so the earlier login stays.
        QTest::newRow("HTTP 500") << int(M::Status) << QByteArray() << 500 << 0 << "old";
        QTest::newRow("HTTP 404") << int(M::Status) << QByteArray() << 404 << 0 << "old";
        // Up to 15 redirects are followed. The 16th ends the request without an answer, so the old
        // login stays.
        QTest::newRow("15 redirects are followed")
            << int(M::Fixed) << QByteArray("{\"result\":1}") << ok << 15 << "new";
        QTest::newRow("a 16th redirect is not")
            << int(M::Fixed) << QByteArray("{\"result\":1}") << ok << 16 << "old";
        // Hold never answers. With the 300 ms read time-out set below, the request ends without an
        // answer.
        QTest::newRow("answer never comes") << int(M::Hold) << QByteArray() << ok << 0 << "old";
    }

    void outcomes()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, redirects);
        QFETCH(QString, after);

        LoginTestServer server;
        QVERIFY(server.port() != 0);
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        // 300 ms keeps the Hold row short.
        login.SetReadTimeout(300);
        // Logged in as "old" first.
        server.mode = LoginTestServer::Mode::Fixed;
        server.fixedBody = "{\"result\":1}";
        QVERIFY(login.CheckLogin(QStringLiteral("old"), QStringLiteral("x")));

        // The server is set up for the row only after the first login has succeeded.
        server.mode = LoginTestServer::Mode(mode);
        server.fixedBody = body;
        server.status = QHttpServerResponder::StatusCode(status);
        server.redirects = redirects;
        const bool result = login.CheckLogin(QStringLiteral("new"), QStringLiteral("pw"));

        // There is one counted hit for each CheckLogin, whichever way the second one ends.
        QCOMPARE(server.hits, 2);
        // The row's after value doubles as the expected name: "new" and "old" are the account
        // names used, and "none" means no name.
        QCOMPARE(result, after == QLatin1String("new"));
        QCOMPARE(login.Logined(), after != QLatin1String("none"));
        QCOMPARE(login.UserName(), after == QLatin1String("none") ? QString() : after);
    }

    void unreachableServiceLeavesTheStateAlone_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("connection refused") << QStringLiteral("refused");
        QTest::newRow("unusable base address") << QStringLiteral("::no address::");
        QTest::newRow("empty base address") << QString();
    }

    void unreachableServiceLeavesTheStateAlone()
    {
        QFETCH(QString, base);
        // A free local port is taken and released. The probe closes when it goes out of scope at
        // the end of the block, leaving nothing to accept the connection.
        if (base == QLatin1String("refused")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        LoginTestServer server;
        server.mode = LoginTestServer::Mode::Fixed;
        server.fixedBody = "{\"result\":1}";
        // current is captured by reference, so assigning it later changes the address the next
        // request uses.
        QString current = server.baseUrl();
        TUserLogin login(store(), [&] { return current; });
        // Logs in as "old", with an empty password, against the working server.
        QVERIFY(login.CheckLogin(QStringLiteral("old"), QString()));

        current = base;
        // None of the three addresses gives an answer. The call fails, but it neither logs out nor
        // changes the name.
        QVERIFY(!login.CheckLogin(QStringLiteral("new"), QString()));
        QVERIFY(login.Logined());
        QCOMPARE(login.UserName(), QStringLiteral("old"));
        // The single hit is the first login; the failed call never reached this server.
        QCOMPARE(server.hits, 1);
    }

    // An answer slower than a moment but within the 10 second read time-out is waited for.
    void slowAnswerWithinTheReadTimeout()
    {
        LoginTestServer server;
        server.accounts.insert(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"));
        // 1500 ms is well past a quick reply but below the 10000 ms default checked next.
        server.delayMs = 1500;
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        QCOMPARE(login.ReadTimeout(), 10000);
        QVERIFY(login.CheckLogin(QStringLiteral("demo"), QStringLiteral("tvn2024")));
        QCOMPARE(login.UserName(), QStringLiteral("demo"));
    }

    // Whatever the server does, the login is judged within its deadline: a silent server and
    // one that drips its answer byte by byte (each byte starting the read time-out again)
    // give no answer, and the login that stood before stays.
    void deadline_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("silent") << int(faults::Fault::Silent);
        QTest::newRow("dripping") << int(faults::Fault::Drip);
    }

    void deadline()
    {
        QFETCH(int, fault);
        faults::FaultServer server;
        // The login requests this path, so both the good answer and the later fault are set on it.
        server.set("/Data/fmHandler.ashx", faults::Fault::Good, "{\"result\":1}");
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        QVERIFY(login.CheckLogin(QStringLiteral("old"), QStringLiteral("x")));
        // A new login starts with DeadlineMs as its deadline.
        QCOMPARE(login.Deadline(), int(TUserLogin::DeadlineMs));

        server.set("/Data/fmHandler.ashx", faults::Fault(fault));
        // Only the deadline can end these within the test's time.
        login.SetReadTimeout(60000);
        login.SetDeadline(600);
        // The optional stays empty until the callback runs, so QTRY_VERIFY can tell when the
        // outcome has arrived.
        std::optional<TUserLogin::Outcome> outcome;
        QObject context;
        // BeginCheckLogin takes a hash, not the password text. It reports through the callback
        // while the context object lives.
        login.BeginCheckLogin(QStringLiteral("new"), TUserLogin::PassWordHash("pw"), &context,
                              [&](TUserLogin::Outcome o) { outcome = o; });
        // QTRY_VERIFY keeps the event loop running until the outcome is set or its own wait ends.
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, TUserLogin::Outcome::NoAnswer);
        // The two hits are the first login and the one the deadline cut off.
        QCOMPARE(server.hitCount("/Data/fmHandler.ashx"), 2);
        QVERIFY(login.Logined());
        QCOMPARE(login.UserName(), QStringLiteral("old"));
    }

    // The window's form returns before anything is sent, and its answer comes once, on the
    // loop; a context that has gone hears nothing.
    void asyncLogin()
    {
        LoginTestServer server;
        server.accounts.insert(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"));
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        // Collects every outcome, so the test can check that each call answers exactly once.
        QList<TUserLogin::Outcome> outcomes;
        QObject context;
        login.BeginCheckLogin(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"),
                              &context, [&](TUserLogin::Outcome outcome) { outcomes << outcome; });
        // Nothing has happened yet: the call returns before the request is sent.
        QVERIFY(outcomes.isEmpty());
        QCOMPARE(server.hits, 0);
        // Waits, with the loop running, for the single outcome.
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first(), TUserLogin::Outcome::Accepted);
        QVERIFY(login.Logined());

        // The wrong hash brings a refusal, which logs out the accepted demo account.
        login.BeginCheckLogin(QStringLiteral("demo"), TUserLogin::PassWordHash("wrong"), &context,
                              [&](TUserLogin::Outcome outcome) { outcomes << outcome; });
        QTRY_COMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.last(), TUserLogin::Outcome::Refused);
        QVERIFY(!login.Logined());

        bool heard = false;
        {
            // gone is destroyed at the end of the block, before the loop runs and before the
            // request is sent.
            QObject gone;
            login.BeginCheckLogin(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"),
                                  &gone, [&](TUserLogin::Outcome) { heard = true; });
        }
        // The request still goes out after its context has gone.
        QTRY_COMPARE(server.hits, 3);
        // The state still follows the answer; only the caller is not told.
        QTRY_VERIFY(login.Logined());
        QVERIFY(!heard);
    }

    void clearLoginKeepsTheRecord()
    {
        LoginTestServer server;
        server.accounts.insert(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"));
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        // The account is remembered with auto-login before logging in.
        login.SaveLogInfo(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"), true, true);
        QVERIFY(login.CheckLogin(QStringLiteral("demo"), QStringLiteral("tvn2024")));
        // ClearLogin ends the login only; the remembered record reads back unchanged below.
        login.ClearLogin();
        QVERIFY(!login.Logined());
        QVERIFY(login.UserName().isEmpty());
        QCOMPARE(load(login).user, QStringLiteral("demo"));
        QVERIFY(load(login).autoLogin);
    }

    // ---- the remembered record ----

    void recordRoundTrip_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("autoLogin");
        const QString hash = TUserLogin::PassWordHash(QStringLiteral("tvn2024"));
        QTest::newRow("remembered with auto-login") << "demo" << hash << true << true;
        QTest::newRow("remembered, no auto-login") << "demo" << hash << true << false;
        // With no hash and both flags off, only the account is kept.
        QTest::newRow("account only") << "demo" << QString() << false << false;
        QTest::newRow("Chinese account") << "建筑工程师张三" << hash << true << true;
        // Eight characters repeated 40 times make 320 characters, so the record spans many Base64
        // lines.
        QTest::newRow("long account over many lines")
            << QString(QStringLiteral("长账户名称abc")).repeated(40) << hash << true << false;
        // Korean letters and an emoji have no GBK encoding, yet they must come back unchanged.
        QTest::newRow("characters GBK lacks") << "한글😀名" << hash << true << true;
        // A quote, a backslash and a newline must survive the JSON escaping.
        QTest::newRow("quotes and backslashes") << "a\"b\\c\n" << hash << false << false;
        QTest::newRow("nothing remembered") << QString() << QString() << false << false;
    }

    void recordRoundTrip()
    {
        QFETCH(QString, user);
        QFETCH(QString, passHash);
        QFETCH(bool, mark);
        QFETCH(bool, autoLogin);
        TUserLogin login(store());
        // SaveLogInfo returns the text it stores, which is compared with the store below.
        const QString text = login.SaveLogInfo(user, passHash, mark, autoLogin);

        // Base64 lines of 76 characters, each ended by CR LF; a shorter last line has none.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Each line before the last must be exactly 76 characters.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines.at(i).size(), 76);
        // The piece after the final CR LF is shorter, and empty when the data fills whole lines.
        QVERIFY(lines.last().size() < 76);
        // Only Base64 characters and line breaks may appear.
        QVERIFY(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9+/=\\r\\n]*$")).match(text).hasMatch());
        // The value in the settings file must be exactly the returned text.
        QCOMPARE(platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).readText("userinfo"),
                 text);

        const Remembered r = load(login);
        QCOMPARE(r.user, user);
        QCOMPARE(r.passHash, passHash);
        QCOMPARE(r.markPassWord, mark);
        QCOMPARE(r.autoLogin, autoLogin);

        // The members of the record, with the password text left empty.
        const QJsonObject json = DecodeUserInfo(text);
        QCOMPARE(json.value("user").toString(), user);
        // The password member stays empty even when a hash is stored.
        QCOMPARE(json.value("password").toString(), QString());
        // The default passed to toBool is the opposite of the expected flag, so a missing member
        // fails the check.
        QCOMPARE(json.value("warkwassword").toBool(!mark), mark);
        QCOMPARE(json.value("autologin").toBool(!autoLogin), autoLogin);
    }

    // The layers below the Base64: indented JSON in GBK, a Chinese account taking two bytes a
    // character.
    void recordBytesAreGbkJson()
    {
        TUserLogin login(store());
        // The record is decoded here without DecodeUserInfo, so the raw bytes can be checked.
        const QByteArray bytes = storedAnsiBytes(
            login.SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash("x"), true, false));
        // The account must appear as GBK bytes between the quotes, with a space after the colon as
        // indented JSON writes it.
        QVERIFY(bytes.contains("\"user\": \"\xD5\xC5\xC8\xFD\""));
        // Line breaks inside the decoded bytes show the JSON is indented, not compact.
        QVERIFY(bytes.contains('\n'));
        QVERIFY(bytes.contains("\"warkwassword\": true"));
        QVERIFY(bytes.contains("\"autologin\": false"));
        QVERIFY(!bytes.contains("\xE5\xBC\xA0")); // not UTF-8
    }

    void base64Lines_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("shape"); // line lengths
        // 10 bytes need four Base64 groups of four characters, 16 in all, on one line with no CR
        // LF.
        QTest::newRow("short") << 10 << "16";
        // 57 bytes encode to exactly 76 characters. The one line is ended by CR LF, and the
        // trailing empty piece shows as nothing after the comma.
        QTest::newRow("exactly one line") << 57 << "76,";
        // The 58th byte starts a second line of four characters, padding included.
        QTest::newRow("one line and a bit") << 58 << "76,4";
        QTest::newRow("exactly two lines") << 114 << "76,76,";
        // No bytes give an empty text, shown as a single zero.
        QTest::newRow("nothing") << 0 << "0";
    }

    void base64Lines()
    {
        QFETCH(int, bytes);
        QFETCH(QString, shape);
        const QByteArray data(bytes, 'x');
        const QString text = Base64Lines(data);
        QStringList lengths;
        // The text is split on CR LF. An empty piece after another line means the text ended with
        // CR LF and is recorded as an empty entry; an empty first piece is recorded as 0.
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            lengths << (line.isEmpty() && !lengths.isEmpty() ? QString()
                                                             : QString::number(line.size()));
        QCOMPARE(lengths.join(','), shape);
        // Decoding must give back exactly the input bytes.
        QCOMPARE(QByteArray::fromBase64(text.toLatin1()), data);
    }

    // Reading ignores everything outside the Base64 alphabet.
    void readingIgnoresForeignCharacters()
    {
        TUserLogin login(store());
        // Thirty copies of the two characters make a record long enough to span several lines.
        QString text = login.SaveLogInfo(QStringLiteral("张三").repeated(30),
                                         TUserLogin::PassWordHash("p"), true, true);
        QString noisy;
        // After index 0, 7, 14 and so on, spaces, a tab, a newline, punctuation, a middle dot and
        // a Chinese character are inserted, none of them in the Base64 alphabet.
        for (qsizetype i = 0; i < text.size(); ++i) {
            noisy += text.at(i);
            if (i % 7 == 0)
                noisy += QStringLiteral(" \t\n!*·中");
        }
        // The noisy text is planted directly in the store, without going through SaveLogInfo.
        platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).write("userinfo", noisy);
        const Remembered r = load(login);
        QCOMPARE(r.user, QStringLiteral("张三").repeated(30));
        QCOMPARE(r.passHash, TUserLogin::PassWordHash("p"));
        QVERIFY(r.markPassWord && r.autoLogin);
    }

    void garbageReadsAsNothingRemembered_data()
    {
        QTest::addColumn<QString>("value");
        // A null value writes nothing, so the key is absent from the store.
        QTest::newRow("missing value") << QString();
        QTest::newRow("no Base64 at all") << QStringLiteral("!!!! ???? 中文");
        QTest::newRow("Base64 of plain text")
            << QString::fromLatin1(QByteArray("hello").toBase64());
        QTest::newRow("Base64 of a JSON array")
            << QString::fromLatin1(QByteArray("[1,2]").toBase64());
        QTest::newRow("Base64 of null") << QString::fromLatin1(QByteArray("null").toBase64());
        QTest::newRow("Base64 of random bytes")
            << QString::fromLatin1(QByteArray("\x01\xff\x80\x00\x7f\xfe", 6).toBase64());
        // The text is cut off in the middle of a literal, so it is not valid JSON.
        QTest::newRow("truncated record")
            << QString::fromLatin1(QByteArray("{\"user\":\"demo\",\"autologin\":tr").toBase64());
        // Each member has a type other than the one the record uses, and the hash member holds
        // text that is not a hash.
        QTest::newRow("members of the wrong type") << QString::fromLatin1(
            QByteArray("{\"user\":5,\"password\":[],\"warkwassword\":\"yes\","
                       "\"autologin\":1,\"passhash\":\"not a hash\"}")
                .toBase64());
    }

    void garbageReadsAsNothingRemembered()
    {
        QFETCH(QString, value);
        TUserLogin login(store());
        // The value is null only for the missing-value row.
        if (!value.isNull())
            platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).write("userinfo", value);
        const Remembered r = load(login);
        // Every field must read as empty or false, not as the true defaults of Remembered.
        QVERIFY(r.user.isEmpty());
        QVERIFY(r.passHash.isEmpty());
        QVERIFY(!r.markPassWord);
        QVERIFY(!r.autoLogin);
    }

    // A record of an older version holds the password text: it is used through its hash, and
    // the first reading leaves no trace of the text on disk, the meaning unchanged.
    void olderRecordWithPasswordText()
    {
        LoginTestServer server;
        server.accounts.insert(QStringLiteral("demo"), TUserLogin::PassWordHash("tvn2024"));
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        // The record is written in the old form: the password text in its member and no hash.
        const QString old = EncodeUserInfo({{"user", "demo"},
                                            {"password", "tvn2024"},
                                            {"warkwassword", true},
                                            {"autologin", true}});
        platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).write("userinfo", old);
        // Before any reading, the settings file holds the value as written.
        QVERIFY(readStoreFile().contains(old.left(20).toLatin1()));

        // Auto-login uses the old record and sends the hash of its password text.
        QVERIFY(login.AutoCheckLogin());
        QCOMPARE(server.lastPassHash, TUserLogin::PassWordHash("tvn2024"));

        const QString now
            = platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).readText("userinfo");
        // After the first read, both the decoded stored value and the raw file bytes must be free
        // of the password text.
        QVERIFY(!storedAnsiBytes(now).contains("tvn2024"));
        QVERIFY(!readStoreFile().contains("tvn2024"));
        const Remembered r = load(login);
        QCOMPARE(r.user, QStringLiteral("demo"));
        QCOMPARE(r.passHash, TUserLogin::PassWordHash("tvn2024"));
        QVERIFY(r.markPassWord && r.autoLogin);
        // Reading a record already in the safe form writes nothing.
        const QDateTime written = QFileInfo(m_dir->filePath("TvN.ini")).lastModified();
        // The 20 ms pause lets a rewrite show up as a later modification time.
        QTest::qWait(20);
        load(login);
        // Neither the modification time nor the stored value changes on the second read.
        QCOMPARE(QFileInfo(m_dir->filePath("TvN.ini")).lastModified(), written);
        QCOMPARE(platform::RegistryStore(m_dir->filePath("TvN.ini"), {}).readText("userinfo"), now);
    }

    // Whatever is handed in as the hash, only a hash is stored.
    void onlyHashesAreStored()
    {
        TUserLogin login(store());
        const QString text
            = login.SaveLogInfo(QStringLiteral("demo"), QStringLiteral("tvn2024"), true, true);
        QVERIFY(!storedAnsiBytes(text).contains("tvn2024"));
        // Reading back gives no hash at all, not the text.
        QVERIFY(load(login).passHash.isEmpty());
    }

    void storeIsPrivate()
    {
        TUserLogin login(store());
        login.SaveLogInfo(QStringLiteral("demo"), TUserLogin::PassWordHash("x"), true, true);
        // After the first save, no read or write bit is set for group or others.
        QCOMPARE(
            QFile::permissions(m_dir->filePath("TvN.ini"))
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        // A second write keeps it so.
        login.SaveLogInfo(QStringLiteral("demo2"), {}, false, false);
        // The second save, with an empty hash and both flags off, still leaves no group or other
        // read permission.
        QCOMPARE(QFile::permissions(m_dir->filePath("TvN.ini"))
                     & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A store that cannot be written remembers nothing and raises nothing.
    void unwritableStore()
    {
        // blocker is a plain file, so a settings path that treats it as a folder cannot be
        // created.
        QFile blocker(m_dir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TUserLogin login(platform::RegistryStore(m_dir->filePath("blocker/TvN.ini"), {}));
        QString text;
        // Saving must not throw. It still returns the encoded text, even though nothing reached
        // the file.
        QVERIFY_THROWS_NO_EXCEPTION(
            text
            = login.SaveLogInfo(QStringLiteral("demo"), TUserLogin::PassWordHash("x"), true, true));
        QVERIFY(!text.isEmpty());
        // Nothing was written, so reading back finds no account.
        QVERIFY(load(login).user.isEmpty());
    }

    // ---- automatic login ----

    void autoCheckLogin_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("hold");
        // hits counts the requests the server saw, zero when auto-login is off.
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("logined");
        QTest::newRow("auto-login remembered") << true << false << 1 << true;
        QTest::newRow("auto-login not remembered: no request") << false << false << 0 << false;
        // Hold with a 300 ms read time-out gives one request, no answer, and no login.
        QTest::newRow("service silent until the time-out") << true << true << 1 << false;
    }

    void autoCheckLogin()
    {
        QFETCH(bool, autoLogin);
        QFETCH(bool, hold);
        QFETCH(int, hits);
        QFETCH(bool, logined);
        LoginTestServer server;
        server.accounts.insert(QStringLiteral("张三"), TUserLogin::PassWordHash("tvn2024"));
        if (hold)
            server.mode = LoginTestServer::Mode::Hold;
        TUserLogin login(store(), [&] { return server.baseUrl(); });
        // Limits the held request to 300 ms.
        login.SetReadTimeout(300);
        login.SaveLogInfo(QStringLiteral("张三"), TUserLogin::PassWordHash("tvn2024"), true,
                          autoLogin);
        // AutoCheckLogin's result tells whether it logged in.
        QCOMPARE(login.AutoCheckLogin(), logined);
        QCOMPARE(server.hits, hits);
        QCOMPARE(login.Logined(), logined);
        QCOMPARE(login.UserName(), logined ? QStringLiteral("张三") : QString());
    }

private:
    // Each call builds a new RegistryStore on the same file in the current temporary directory, so
    // logins and direct reads share one record.
    platform::RegistryStore store() const
    {
        return platform::RegistryStore(m_dir->filePath("TvN.ini"), {});
    }

    // Returns the raw file bytes, or an empty array when the file cannot be opened.
    QByteArray readStoreFile() const
    {
        QFile file(m_dir->filePath("TvN.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Replaced in init for every test function and data row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestUserLogin)
#include "tst_userlogin.moc"
