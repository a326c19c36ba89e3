#include "devservice/DevService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kNewsList = QStringLiteral("lists/news.json");
const QString kSiteList = QStringLiteral("lists/sites.json");

// Used only for the log line; methods outside this switch are logged as "?".
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("?");
    }
}

QByteArray contentTypeOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm" || suffix == u"aspx")
        return "text/html; charset=utf-8";
    if (suffix == u"css")
        return "text/css; charset=utf-8";
    if (suffix == u"svg")
        return "image/svg+xml";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"xml")
        return "application/xml";
    if (suffix == u"json" || suffix == u"txt")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// application/x-www-form-urlencoded: '+' is a space, values are percent-encoded UTF-8.
QHash<QString, QString> formFields(const QByteArray &body)
{
    QHash<QString, QString> fields;
    // Empty pairs, as in "a=1&&b=2", are skipped. A pair without '=' gives a key with an empty
    // value. A repeated key keeps its last value because insert replaces.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // '+' becomes a space before percent-decoding, so an encoded plus stays a plus:
        // "U=a+b%2Bc" gives U = "a b+c".
        key.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Only the title is escaped here; content goes in as raw HTML, so every caller escapes its own
// fields. The multi-argument arg() fills %1 and %2 in one pass, so a "%2" inside the title is not
// replaced by the content.
QByteArray page(const QString &title, const QString &content)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
               "<title>%1 - Marrel</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n"
               "<body>\n<div class=\"top\"><span class=\"brand\">Marrel</span>"
               "<a href=\"/NewClass.aspx\">最新资讯</a><a href=\"/Register.aspx\">免费注册</a>"
               "<a href=\"/GetPwd.aspx\">找回密码</a></div>\n<div class=\"main\">\n%2\n</div>\n"
               "<div class=\"foot\">杭州马瑞尔软件科技有限公司 · 本页由本地服务提供</div>\n"
               "</body>\n</html>\n")
        .arg(esc(title), content)
        .toUtf8();
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Returns an empty string when path lacks the prefix. staticFile then rejects that empty name as
// not found.
QString pathBelow(const QString &path, const QString &prefix)
{
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
}

} // namespace

// Both folders are made absolute when the service is built, so later changes of the working
// directory do not move them. An empty downloadDirectory falls back to the data folder.
DevService::DevService(const QString &dataDirectory, QObject *parent,
                       const QString &downloadDirectory)
    : QObject(parent)
    , FDataDirectory(QDir(dataDirectory).absolutePath())
    , FDownloadDirectory(QDir(downloadDirectory.isEmpty() ? dataDirectory : downloadDirectory)
                             .absolutePath())
{
    // Every request goes through one place, so each gets exactly one log line.
    FServer.setMissingHandler([this](const QHttpServerRequest &request,
                                     QHttpServerResponder &&responder) {
        // answer() decides status, type and body; this lambda only adds the optional Location
        // header, sends the response and logs.
        const Answer result = answer(request);
        QHttpServerResponse response(result.contentType, result.body,
                                     QHttpServerResponder::StatusCode(result.status));
        if (!result.location.isEmpty())
            response.setHeader("Location", result.location);
        response.write(std::move(responder));
        if (FLog) {
            QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 B")
                               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                    request.remoteAddress().toString(),
                                    methodName(request.method()),
                                    request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority
                                                           | QUrl::FullyEncoded),
                                    QString::number(result.status))
                               .arg(result.body.size());
            if (!result.note.isEmpty())
                line += QLatin1Char(' ') + result.note;
            FLog(line);
        }
    });
}

QString DevService::defaultDataDirectory()
{
    return QStringLiteral(TVN_DEVSERVICE_DATA);
}

QString DevService::defaultDownloadDirectory()
{
    return QStringLiteral(TVN_DEVSERVICE_DOWNLOADS);
}

// QHttpServer::listen returns the bound port, or 0 on failure. Keeping it in FPort lets port 0
// resolve to the port the system picked.
quint16 DevService::listen(quint16 port)
{
    FPort = FServer.listen(QHostAddress::LocalHost, port);
    return FPort;
}

// Before a successful listen() this gives port 0.
QString DevService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

// ---- dispatch ------------------------------------------------------------------------------

DevService::Answer DevService::answer(const QHttpServerRequest &request)
{
    // Matching uses the decoded path, mostly in lower case. The two download channels are matched
    // with their exact case.
    const QString path = request.url().path(QUrl::FullyDecoded);
    const QString lower = path.toLower();
    const bool isGet = request.method() == QHttpServerRequest::Method::Get;
    const bool isPost = request.method() == QHttpServerRequest::Method::Post;
    // A missing or non-numeric id gives 0, so the pages then look for a url ending in "id=0".
    const int id = request.query().queryItemValue(QStringLiteral("id")).toInt();

    // The web service's handlers take POSTed forms only, like the real ones.
    if (lower.startsWith(QLatin1String("/data/"))) {
        // Any path under /data/ is answered here, so a GET to a handler gets 405 and never falls
        // through to the static files.
        if (!isPost)
            return {405, "text/plain; charset=utf-8", "POST only\n", {}, {}};
        if (lower == u"/data/newshandler.ashx")
            return listHandler(kNewsList);
        if (lower == u"/data/sitehandler.ashx")
            return listHandler(kSiteList);
        if (lower == u"/data/fmhandler.ashx")
            return loginHandler(request.body());
        if (lower == u"/data/infohandler.ashx")
            return reportHandler(request.body());
        return {404, "text/plain; charset=utf-8", "no such handler\n", {}, {}};
    }

    // The download tree of the two channels.
    for (const QString &channel : {QStringLiteral("/TVNUpdate/"), QStringLiteral("/TVNUpdateTest/")}) {
        // The channel prefix ends in '/', so "/TVNUpdate" alone does not match and falls through
        // to the site files. Only the part below the prefix goes to staticFile, rooted in the
        // matching channel folder.
        if (path.startsWith(channel)) {
            if (!isGet)
                return {405, "text/plain; charset=utf-8", "GET only\n", {}, {}};
            return staticFile(FDownloadDirectory + channel, pathBelow(path, channel));
        }
    }

    // These two pages take POST as well as GET: a POST gets the fixed notice page, and a GET falls
    // through to the site folder.
    if (isPost && (lower == u"/register.aspx" || lower == u"/getpwd.aspx"))
        return formPostedPage(lower);
    if (!isGet)
        return {405, "text/plain; charset=utf-8", "GET only\n", {}, {}};

    if (lower == u"/newclass.aspx")
        return newsListPage();
    if (lower == u"/newsinfo.aspx")
        return newsArticlePage(id);
    if (lower == u"/site.aspx")
        return sitePage(id);
    if (lower == u"/news" || lower == u"/news/" || lower == u"/news/index.html")
        return newsViewerPage();
    // Both "/" and /index.html show the news list. "/" must be handled here because path.mid(1)
    // below would pass an empty name that staticFile rejects.
    if (path == u"/" || lower == u"/index.html")
        return newsListPage();

    Answer file = staticFile(FDataDirectory + QStringLiteral("/site/"), path.mid(1));
    // An .aspx page missing from site/ still answers 200 with a generic page naming the path.
    // Other missing files stay 404.
    if (file.status == 404 && lower.endsWith(QLatin1String(".aspx")))
        return plainPage(path);
    return file;
}

// ---- web service handlers ------------------------------------------------------------------

QByteArray DevService::listBytes(const QString &file) const
{
    // A missing or unreadable file gives empty bytes, which listHandler turns into 404 and
    // readList into an empty object.
    QFile in(QDir(FDataDirectory).filePath(file));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    bytes.replace("{base}", baseUrl().toUtf8());
    return bytes;
}

QJsonObject DevService::readList(const QString &file) const
{
    // Invalid JSON or a non-object top level gives an empty object, so the pages then show no
    // entries.
    return QJsonDocument::fromJson(listBytes(file)).object();
}

DevService::Answer DevService::listHandler(const QString &file)
{
    const QByteArray bytes = listBytes(file);
    // An existing but empty list file is also answered with 404, because only the byte count is
    // checked.
    if (bytes.isEmpty())
        return {404, "text/plain; charset=utf-8", "no list\n", {}, {}};
    return {200, "application/json; charset=utf-8", bytes, {}, {}};
}

DevService::Answer DevService::loginHandler(const QByteArray &body)
{
    const QHash<QString, QString> form = formFields(body);
    const QString user = form.value(QStringLiteral("U"));
    // The form sends U and P. P is lower-cased here and the stored value is lower-cased below, so
    // hex digests match in either case.
    const QString hash = form.value(QStringLiteral("P")).toLower();

    QFile in(QDir(FDataDirectory).filePath(QStringLiteral("accounts.json")));
    QJsonArray accounts;
    // A missing accounts.json leaves the array empty, so every login is refused with result 0.
    if (in.open(QIODevice::ReadOnly))
        accounts = QJsonDocument::fromJson(in.readAll())
                       .object()
                       .value(QStringLiteral("accounts"))
                       .toArray();
    bool ok = false;
    for (const QJsonValue &account : std::as_const(accounts)) {
        const QJsonObject fields = account.toObject();
        // An empty U is always refused, even when an account has an empty user. The first account
        // whose user and lower-cased P both match accepts.
        if (!user.isEmpty() && fields.value(QStringLiteral("user")).toString() == user
            && fields.value(QStringLiteral("P")).toString().toLower() == hash) {
            ok = true;
            break;
        }
    }
    // The reply is always HTTP 200; success or failure is carried in "result" (1 or 0), and the
    // message is added only on failure.
    QJsonObject reply{{QStringLiteral("result"), ok ? 1 : 0}};
    if (!ok)
        reply.insert(QStringLiteral("message"), QStringLiteral("用户名或密码不正确"));
    return {200, "application/json; charset=utf-8", json(reply), {},
            QStringLiteral("login U=%1 %2").arg(user, ok ? QStringLiteral("accepted")
                                                         : QStringLiteral("refused"))};
}

DevService::Answer DevService::reportHandler(const QByteArray &body)
{
    const QHash<QString, QString> form = formFields(body);
    // Missing fields become empty strings. The report is still stored and answered with result 1,
    // so every POST here adds one entry to usageReports().
    const UsageReport report{form.value(QStringLiteral("MAC")), form.value(QStringLiteral("TYPE")),
                             form.value(QStringLiteral("MIN"))};
    FUsageReports.append(report);
    return {200, "application/json; charset=utf-8", json({{QStringLiteral("result"), 1}}), {},
            QStringLiteral("usage report MAC=%1 TYPE=%2 MIN=%3")
                .arg(report.mac, report.type, report.minutes)};
}

// ---- files ---------------------------------------------------------------------------------

DevService::Answer DevService::staticFile(const QString &root, const QString &relative)
{
    const Answer missing{404, "text/plain; charset=utf-8", "not found\n", {}, {}};
    // Plain names only: nothing above the served folder, no hidden files.
    const QStringList parts = relative.split(QLatin1Char('/'));
    // An empty part rejects an empty name, "a//b" and a trailing '/'. A leading '.' rejects "..",
    // "." and hidden names. Backslashes are rejected too, so no part can step above root.
    for (const QString &part : parts) {
        if (part.isEmpty() || part.startsWith(QLatin1Char('.')) || part.contains(QLatin1Char('\\')))
            return missing;
    }
    // Names on the maker's server carry no letter case: take the exact name, else the one
    // that differs only in case.
    QString resolved = root;
    for (const QString &part : parts) {
        const QDir dir(resolved);
        QString name = part;
        // The exact name is tried first. Only when it is missing is the folder listed and the name
        // compared case-insensitively as a whole, with the part regex-escaped, so "Logo.PNG" finds
        // "logo.png".
        if (!dir.exists(name)) {
            const QStringList matches = dir.entryList({}, QDir::AllEntries | QDir::NoDotAndDotDot)
                                            .filter(QRegularExpression(
                                                QLatin1Char('^') + QRegularExpression::escape(part)
                                                    + QLatin1Char('$'),
                                                QRegularExpression::CaseInsensitiveOption));
            if (matches.isEmpty())
                return missing;
            // When several entries differ only in case, the first in the listing is used.
            name = matches.first();
        }
        resolved = dir.filePath(name);
    }
    const QFileInfo info(resolved);
    // An empty canonical root means root does not exist, and the lookup is refused.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // The canonical path resolves symbolic links, so a link inside root that points outside it is
    // answered as not found. The added '/' stops a sibling such as "root2" from passing as being
    // under "root".
    if (!info.isFile() || canonicalRoot.isEmpty()
        || !info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/')))
        return missing;
    QFile in(info.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return {500, "text/plain; charset=utf-8", "cannot read\n", {}, {}};
    // The type comes from the resolved name's suffix, not from the requested spelling.
    return {200, contentTypeOf(info.fileName()), in.readAll(), {}, {}};
}

// ---- pages ---------------------------------------------------------------------------------

DevService::Answer DevService::newsListPage()
{
    // Entries are listed in file order. Date, url and title are all HTML-escaped, including the
    // url inside href.
    const QJsonArray news = readList(kNewsList).value(QStringLiteral("news")).toArray();
    QString items;
    for (const QJsonValue &value : news) {
        const QJsonObject entry = value.toObject();
        items += QStringLiteral("<li><span class=\"date\">%1</span><a href=\"%2\">%3</a></li>\n")
                     .arg(esc(entry.value(QStringLiteral("date")).toString()),
                          esc(entry.value(QStringLiteral("url")).toString()),
                          esc(entry.value(QStringLiteral("title")).toString()));
    }
    return {200, "text/html; charset=utf-8",
            page(QStringLiteral("最新资讯"),
                 QStringLiteral("<h1>最新资讯</h1>\n<ul class=\"list\">\n%1</ul>").arg(items)),
            {}, {}};
}

DevService::Answer DevService::newsArticlePage(int id)
{
    const QJsonArray news = readList(kNewsList).value(QStringLiteral("news")).toArray();
    // The first entry whose url ends in "id=N" is shown. Matching is by suffix only, so id 5 also
    // matches a url ending in "xid=5".
    const QString wanted = QStringLiteral("id=%1").arg(id);
    for (const QJsonValue &value : news) {
        const QJsonObject entry = value.toObject();
        if (!entry.value(QStringLiteral("url")).toString().endsWith(wanted))
            continue;
        QString body;
        // Each body string becomes its own escaped paragraph. The summary goes in bold above them
        // and the picture is fixed at 320 by 200.
        for (const QJsonValue &paragraph : entry.value(QStringLiteral("body")).toArray())
            body += QStringLiteral("<p>%1</p>\n").arg(esc(paragraph.toString()));
        const QString title = entry.value(QStringLiteral("title")).toString();
        const QString content =
            QStringLiteral("<h1>%1</h1>\n<div class=\"meta\">%2　来源：%3</div>\n"
                           "<p><img src=\"%4\" width=\"320\" height=\"200\" alt=\"\"></p>\n"
                           "<p><b>%5</b></p>\n%6<p><a href=\"/NewClass.aspx\">更多资讯</a></p>")
                .arg(esc(title), esc(entry.value(QStringLiteral("date")).toString()),
                     esc(entry.value(QStringLiteral("source")).toString()),
                     esc(entry.value(QStringLiteral("image")).toString()),
                     esc(entry.value(QStringLiteral("summary")).toString()), body);
        return {200, "text/html; charset=utf-8", page(title, content), {}, {}};
    }
    // When no entry matches, a 404 status is sent with a full HTML page, so a browser still shows
    // the site frame.
    return {404, "text/html; charset=utf-8",
            page(QStringLiteral("未找到"), QStringLiteral("<h1>这条资讯不存在或已删除</h1>")), {}, {}};
}

DevService::Answer DevService::newsViewerPage()
{
    // The page of the news viewer window: 702 × 411, a lead story with its picture and the
    // other headlines beside it.
    const QJsonArray news = readList(kNewsList).value(QStringLiteral("news")).toArray();
    QString lead, others;
    // Entry 0 becomes the lead story with picture and summary, and the rest become headlines. An
    // empty list leaves both parts empty, and the page is still 200.
    for (qsizetype i = 0; i < news.size(); ++i) {
        const QJsonObject entry = news.at(i).toObject();
        const QString title = esc(entry.value(QStringLiteral("title")).toString());
        const QString url = esc(entry.value(QStringLiteral("url")).toString());
        const QString image = esc(entry.value(QStringLiteral("image")).toString());
        const QString date = esc(entry.value(QStringLiteral("date")).toString());
        if (i == 0) {
            lead = QStringLiteral("<a class=\"lead\" href=\"%1\" target=\"_blank\"><img src=\"%2\" "
                                  "alt=\"\"><span class=\"t\">%3</span><span class=\"s\">%4</span></a>")
                       .arg(url, image, title,
                            esc(entry.value(QStringLiteral("summary")).toString()));
        } else {
            // date.mid(5) drops the first five characters of the escaped date; a date shorter than
            // that shows nothing.
            others += QStringLiteral("<li><a href=\"%1\" target=\"_blank\"><img src=\"%2\" alt=\"\">"
                                     "<span>%3</span></a><em>%4</em></li>\n")
                          .arg(url, image, title, date.mid(5));
        }
    }
    const QByteArray html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>建筑精选</title>\n"
        "<style>\n"
        "body{margin:0;width:702px;font:13px \"Microsoft YaHei\",\"微软雅黑\",\"Noto Sans CJK SC\",sans-serif;"
        "color:#333;background:#fff;overflow-x:hidden}\n"
        "h2{margin:0;padding:8px 12px;font-size:16px;color:#fff;background:#2f6db5}\n"
        ".wrap{display:flex;padding:10px 12px;gap:12px}\n"
        ".lead{display:block;width:300px;flex:none;color:#333;text-decoration:none}\n"
        ".lead img{width:300px;height:188px;display:block;border-radius:3px}\n"
        ".lead .t{display:block;font-size:15px;font-weight:bold;margin:8px 0 4px;color:#1d5fa8}\n"
        ".lead .s{display:block;line-height:1.6;color:#555}\n"
        "ul{list-style:none;margin:0;padding:0;flex:1;min-width:0}\n"
        "li{display:flex;align-items:center;border-bottom:1px dashed #e2e6ea;height:42px}\n"
        "li a{display:flex;align-items:center;flex:1;min-width:0;color:#333;text-decoration:none}\n"
        "li a:hover span{color:#d9363e}\n"
        "li img{width:48px;height:30px;margin-right:8px;border-radius:2px;flex:none}\n"
        "li span{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}\n"
        "li em{font-style:normal;color:#999;font-size:12px;margin-left:6px;flex:none}\n"
        "</style></head>\n<body>\n<h2>建筑精选 · 行业资讯</h2>\n<div class=\"wrap\">%1\n<ul>\n%2</ul>\n"
        "</div>\n</body>\n</html>\n")
                                 .arg(lead, others)
                                 .toUtf8();
    return {200, "text/html; charset=utf-8", html, {}, {}};
}

DevService::Answer DevService::sitePage(int id)
{
    // The top-level keys of sites.json are groups, each holding an array of entries. Keys are
    // walked in QJsonObject's sorted order, so the first matching url in that order wins, and its
    // group key is shown in the page.
    const QJsonObject sites = readList(kSiteList);
    const QString wanted = QStringLiteral("id=%1").arg(id);
    for (auto it = sites.begin(); it != sites.end(); ++it) {
        for (const QJsonValue &value : it.value().toArray()) {
            const QJsonObject entry = value.toObject();
            if (!entry.value(QStringLiteral("url")).toString().endsWith(wanted))
                continue;
            const QString title = entry.value(QStringLiteral("title")).toString();
            return {200, "text/html; charset=utf-8",
                    page(title, QStringLiteral("<h1>%1</h1>\n<div class=\"meta\">网站导航 · %2</div>\n"
                                               "<p class=\"note\">这是本地服务提供的站点页面。"
                                               "正式环境中，此链接打开“%1”的网站。</p>")
                                    .arg(esc(title), esc(it.key()))),
                    {}, {}};
        }
    }
    return {404, "text/html; charset=utf-8",
            page(QStringLiteral("未找到"), QStringLiteral("<h1>没有这个站点</h1>")), {}, {}};
}

DevService::Answer DevService::formPostedPage(const QString &path)
{
    // The path arrives lower-cased from answer(); anything other than /register.aspx gets the
    // password-recovery wording.
    const QString what = path == u"/register.aspx" ? QStringLiteral("注册") : QStringLiteral("找回密码");
    return {200, "text/html; charset=utf-8",
            page(what, QStringLiteral("<h1>%1</h1>\n<p class=\"note\">本地服务不办理%1，"
                                      "请使用本地服务的演示账户登录。</p>")
                           .arg(what)),
            {}, {}};
}

DevService::Answer DevService::plainPage(const QString &path)
{
    // Echoes the requested path, escaped, inside the normal frame with status 200.
    return {200, "text/html; charset=utf-8",
            page(QStringLiteral("Marrel"),
                 QStringLiteral("<h1>Marrel</h1>\n<p class=\"note\">本地服务中的页面：%1</p>")
                     .arg(esc(path))),
            {}, {}};
}
