#include "online/moretools/DownloadCheck.h"

#include "catalogue/logic/ConfigViteItem.h"
#include "core/CoreCommon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

QByteArray readAll(const QString &fileName, qint64 limit)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.readAll();
}

} // namespace

bool IsPlainName(const QString &AName)
{
    if (AName.isEmpty() || AName == u"." || AName == u"..")
        return false;
    if (AName.trimmed() != AName)
        return false;
    for (const QChar c : AName) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool IsServerPath(const QString &APath)
{
    if (APath.isEmpty() || APath.startsWith(u'/'))
        return false;
    const QStringList parts = APath.split(u'/');
    for (const QString &part : parts) {
        if (!IsPlainName(part))
            return false;
    }
    return true;
}

bool IsValidOnlineEntry(const TConfigViteItem &AEntry)
{
    return IsPlainName(AEntry.FolderName) && IsPlainName(AEntry.ExeName)
        && IsServerPath(AEntry.ExeFileName)
        && (AEntry.ImageFileName.isEmpty() || IsServerPath(AEntry.ImageFileName));
}

QString FileSha256(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool FileMatchesSha256(const QString &AFileName, const QString &AExpected)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString expected = AExpected.trimmed();
    if (!digest.match(expected).hasMatch())
        return false;
    const QString actual = FileSha256(AFileName);
    return !actual.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
}

bool VerifyEd25519(const QByteArray &AMessage, const QByteArray &ASignature,
                   const QByteArray &APublicKeyPem)
{
    if (ASignature.size() != 64 || APublicKeyPem.isEmpty())
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(APublicKeyPem.constData(), int(APublicKeyPem.size())), BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(ASignature.constData()),
                            size_t(ASignature.size()),
                            reinterpret_cast<const unsigned char *>(AMessage.constData()),
                            size_t(AMessage.size()))
        == 1;
}

bool VerifyDetachedSignature(const QString &AFileName, const QString &ASignatureFile,
                             const QString &APublicKeyFile)
{
    constexpr qint64 kCatalogueLimit = 16 * 1024 * 1024;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kCatalogueLimit)
        return false;
    const QByteArray message = file.readAll();
    return VerifyEd25519(message, readAll(ASignatureFile, 1024),
                         readAll(APublicKeyFile, 64 * 1024));
}

QString DownloadKeyFile()
{
    const QString setting = ReadSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                                              QStringLiteral("DownloadKey"))
                                .toString()
                                .trimmed();
    if (setting.isEmpty())
        return ProgramPath(QStringLiteral("System/DownloadKey.pem"));
    return QDir::isAbsolutePath(setting) ? setting : ProgramPath(setting);
}
