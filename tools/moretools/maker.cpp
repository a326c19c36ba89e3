// tvn_moretoolsmaker keys <private.pem> <public.pem>
//     Makes the stand-in's signing key pair unless both files exist.
// tvn_moretoolsmaker channel <sources> <channel> <out> <private.pem> <tool program>
//     Builds one channel of the stand-in's download tree from <sources>/<channel>/
//     MoreToolsConfig.xml: for every entry a self-unpacking package that installs the tool
//     program with <sources>/tools/<folder>.ini beside it, and the picture rendered from
//     <sources>/art/<folder>.svg, both at the entry's server paths below <out>/<channel>/;
//     then the catalogue with each package's SHA-256 and its detached signature.
#include "Signing.h"

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Prints the message to stderr with the tool's name and returns 1, which main passes on as the
// exit code.
int fail(const QString &message)
{
    std::fprintf(stderr, "tvn_moretoolsmaker: %s\n", qPrintable(message));
    return 1;
}

// Parent folders are created first. QSaveFile writes to a temporary file and replaces the target
// only on commit, so any failed step leaves an existing file unchanged. A short write counts as a
// failure.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Returns empty both when opening fails, with `error` set, and when the file is empty, with
// `error` untouched; callers tell the two apart by `error`.
QByteArray readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return file.readAll();
}

// A POSIX shell script that writes the tool program and its settings into the folder it runs
// in. Only sh and base64 are needed where it runs.
QByteArray package(const QString &title, const QString &exeName, const QByteArray &program,
                   const QByteArray &settings)
{
    // The program is base64-encoded and split into 76-character lines. For example, 100 encoded
    // characters become lines of 76 and 24, each ending in a newline; the reserve allows for these
    // newlines.
    QByteArray encoded = program.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / 76 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + '\n';
    const QByteArray name = exeName.toUtf8();
    // The program is decoded to a ".part" file and only made executable and renamed at the end, so
    // under `set -e` a failed step never leaves a partial program under the final name. The quoted
    // heredoc delimiters stop the shell from expanding anything in the data. A newline is added to
    // settings when missing, so TVN_SETTINGS stands on its own line.
    QByteArray script = "#!/bin/sh\n"
                        "# Tovarin tool package: "
        + title.toUtf8()
        + "\n"
          "set -e\n"
          "umask 022\n"
          "base64 -d > '"
        + name + ".part' <<'TVN_PROGRAM'\n" + lines
        + "TVN_PROGRAM\n"
          "chmod 755 '"
        + name
        + ".part'\n"
          "mv -f '"
        + name + ".part' '" + name
        + "'\n"
          "cat > calc.ini <<'TVN_SETTINGS'\n"
        + settings + (settings.endsWith('\n') ? "" : "\n") + "TVN_SETTINGS\n";
    return script;
}

bool renderPicture(const QString &svgFile, const QString &out, QString *error)
{
    QSvgRenderer svg(svgFile);
    if (!svg.isValid()) {
        *error = QStringLiteral("%1 is not a valid SVG file").arg(svgFile);
        return false;
    }
    // The SVG is scaled to fill a transparent 64×64 image, whatever its own size.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    svg.render(&painter, QRectF(0, 0, 64, 64));
    // Painting is ended before the image is saved.
    painter.end();
    QDir().mkpath(QFileInfo(out).absolutePath());
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(out);
        return false;
    }
    return true;
}

int makeKeys(const QString &privateKey, const QString &publicKey)
{
    // Existing keys are kept only when both files exist; if just one exists, a new pair is
    // generated for both paths.
    if (QFileInfo::exists(privateKey) && QFileInfo::exists(publicKey))
        return 0;
    QDir().mkpath(QFileInfo(privateKey).absolutePath());
    QDir().mkpath(QFileInfo(publicKey).absolutePath());
    QString error;
    if (!signing::generateKeyPair(privateKey, publicKey, &error))
        return fail(error);
    return 0;
}

int makeChannel(const QString &sources, const QString &channel, const QString &outRoot,
                const QString &privateKey, const QString &toolProgram)
{
    QString error;
    const QString out = outRoot + QLatin1Char('/') + channel + QLatin1Char('/');
    const QString templateFile
        = sources + QLatin1Char('/') + channel + QStringLiteral("/MoreToolsConfig.xml");
    const QByteArray program = readFile(toolProgram, &error);
    // An empty `error` here means the file was read but has no bytes.
    if (program.isEmpty())
        return fail(error.isEmpty() ? toolProgram + QStringLiteral(" is empty") : error);

    TConfigViteItemList entries;
    CatalogueFile catalogue;
    // Load failures arrive as std::exception and end the run. The entries taken out are changed in
    // place below and handed back to toBytes.
    try {
        catalogue = CatalogueFile::load(templateFile);
        catalogue.takeItems(entries);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // The run stops at the first failing entry. Packages and pictures already written stay on
    // disk, but the catalogue is not written.
    for (const auto &entry : entries) {
        const QString folder = entry->FolderName;
        const QByteArray settings = readFile(
            sources + QStringLiteral("/tools/") + folder + QStringLiteral(".ini"), &error);
        if (settings.isEmpty())
            return fail(error);
        const QByteArray bytes = package(entry->Text, entry->ExeName, program, settings);
        if (!writeFile(out + entry->ExeFileName, bytes, &error))
            return fail(error);
        // The hash is taken over exactly the bytes just written, so it matches the package file.
        entry->Sha256 = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // A picture is rendered only for entries that name an image file.
        if (!entry->ImageFileName.isEmpty()
            && !renderPicture(sources + QStringLiteral("/art/") + folder + QStringLiteral(".svg"),
                              out + entry->ImageFileName, &error))
            return fail(error);
    }
    // Serialised only after every Sha256 is set. The signature covers exactly these bytes, which
    // are also the bytes written.
    const QByteArray document = catalogue.toBytes(entries, {});
    const QByteArray signature = signing::signWithKeyFile(document, privateKey);
    if (signature.isEmpty())
        return fail(QStringLiteral("cannot sign with %1").arg(privateKey));
    // The catalogue and its .sig go under MoreTools/ in the channel folder; the signature is
    // written after the catalogue.
    const QString catalogueFile = out + QStringLiteral("MoreTools/MoreToolsConfig.xml");
    if (!writeFile(catalogueFile, document, &error)
        || !writeFile(catalogueFile + QStringLiteral(".sig"), signature, &error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before QGuiApplication is created, so no display is needed to render the SVG
    // files.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for SVG text
    const QStringList args = app.arguments();
    // The counts include the program name at index 0.
    if (args.size() == 4 && args.at(1) == QLatin1String("keys"))
        return makeKeys(args.at(2), args.at(3));
    if (args.size() == 7 && args.at(1) == QLatin1String("channel"))
        return makeChannel(args.at(2), args.at(3), args.at(4), args.at(5), args.at(6));
    return fail(QStringLiteral("usage: tvn_moretoolsmaker keys <private> <public> | channel "
                               "<sources> <channel> <out> <private> <tool program>"));
}
