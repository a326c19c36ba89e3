/*
 * Checks on downloaded material. Name and path checks keep catalogue entries inside their folders,
 * files are compared against SHA-256 digests, and detached Ed25519 signatures are verified.
 * Signature checks call libcrypto through function pointers resolved once on first use; if the
 * load or any symbol fails, every later verification gives false. DownloadKeyFile names the key
 * file those checks read.
 */
#include "online/moretools/DownloadCheck.h"

#include "catalogue/logic/ConfigViteItem.h"
#include "core/CoreCommon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/pem.h>

#include <memory>
#include <type_traits>

namespace {

// An unreadable file or one larger than limit gives an empty array, which the signature check then
// refuses.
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
    // Leading or trailing whitespace is refused: " a" and "a " fail.
    if (AName.trimmed() != AName)
        return false;
    for (const QChar c : AName) {
        // Backslash and colon are refused as well as '/', so neither separator style nor a drive
        // prefix gets through.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool IsServerPath(const QString &APath)
{
    if (APath.isEmpty() || APath.startsWith(u'/'))
        return false;
    // Each segment must be plain, so "a//b", "a/" and "a/../b" fail through an empty or ".."
    // segment, while "Tools/x.exe" passes.
    const QStringList parts = APath.split(u'/');
    for (const QString &part : parts) {
        if (!IsPlainName(part))
            return false;
    }
    return true;
}

bool IsValidOnlineEntry(const TConfigViteItem &AEntry)
{
    // The image path is optional; when given it must be a server path like the program's.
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
    // A read error partway gives an empty result instead of a digest of part of the file.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool FileMatchesSha256(const QString &AFileName, const QString &AExpected)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Surrounding whitespace in the catalogue value is ignored; anything but exactly 64 hex digits
    // then fails before the file is read.
    const QString expected = AExpected.trimmed();
    if (!digest.match(expected).hasMatch())
        return false;
    const QString actual = FileSha256(AFileName);
    // An unreadable file gives an empty digest, which never matches.
    return !actual.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
}

namespace {

// OpenSSL's libcrypto, loaded when a signature is first checked. Linked, it would be mapped and
// relocated at every start (about 1.4 MB of the first window's memory) for a check that most
// runs never make. The declarations come from OpenSSL's headers; only the calls go through here.
struct Crypto
{
    decltype(&BIO_new_mem_buf) newMemBuf = nullptr;
    decltype(&BIO_free) bioFree = nullptr;
    decltype(&PEM_read_bio_PUBKEY) readPublicKey = nullptr;
    decltype(&EVP_PKEY_free) keyFree = nullptr;
    decltype(&EVP_PKEY_get_id) keyId = nullptr;
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
    // True only when every function below was resolved.
    bool ok = false;
};

const Crypto &crypto()
{
    // The static is set up once; a failed load is kept too and never retried.
    static const Crypto loaded = [] {
        Crypto c;
        // With a version number, QLibrary looks for the library file carrying that major version.
        // QLibrary's destructor does not unload it, so the resolved pointers stay valid after this
        // scope.
        QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!library.load()) {
            qWarning("download check: %s", qUtf8Printable(library.errorString()));
            return c;
        }
        auto get = [&library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        // The && chain stops at the first missing symbol, leaving ok false.
        c.ok = get(c.newMemBuf, "BIO_new_mem_buf") && get(c.bioFree, "BIO_free")
            && get(c.readPublicKey, "PEM_read_bio_PUBKEY") && get(c.keyFree, "EVP_PKEY_free")
            && get(c.keyId, "EVP_PKEY_get_id") && get(c.contextNew, "EVP_MD_CTX_new")
            && get(c.contextFree, "EVP_MD_CTX_free")
            && get(c.verifyInit, "EVP_DigestVerifyInit") && get(c.verify, "EVP_DigestVerify");
        return c;
    }();
    return loaded;
}

} // namespace

bool VerifyEd25519(const QByteArray &AMessage, const QByteArray &ASignature,
                   const QByteArray &APublicKeyPem)
{
    // An Ed25519 signature is always 64 bytes; any other size fails before the library is touched.
    if (ASignature.size() != 64 || APublicKeyPem.isEmpty())
        return false;
    // Without the library nothing can be verified: nothing is trusted.
    const Crypto &c = crypto();
    if (!c.ok)
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        c.newMemBuf(APublicKeyPem.constData(), int(APublicKeyPem.size())), c.bioFree);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        c.readPublicKey(bio.get(), nullptr, nullptr, nullptr), c.keyFree);
    // Keys of any other type are refused even when the PEM parses.
    if (!key || c.keyId(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(c.contextNew(),
                                                                    c.contextFree);
    // Ed25519 takes no separate digest, hence the null digest argument and the one-shot
    // EVP_DigestVerify below.
    if (!context || c.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a return of 1 means a valid signature; 0 and negative error codes both give false.
    return c.verify(context.get(),
                            reinterpret_cast<const unsigned char *>(ASignature.constData()),
                            size_t(ASignature.size()),
                            reinterpret_cast<const unsigned char *>(AMessage.constData()),
                            size_t(AMessage.size()))
        == 1;
}

bool VerifyDetachedSignature(const QString &AFileName, const QString &ASignatureFile,
                             const QString &APublicKeyFile)
{
    // A catalogue over 16 MiB is not read at all.
    constexpr qint64 kCatalogueLimit = 16 * 1024 * 1024;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kCatalogueLimit)
        return false;
    const QByteArray message = file.readAll();
    // The signature file is capped at 1 KiB and the key at 64 KiB; an oversized file reads as
    // empty and fails.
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
    // A relative setting such as "keys/k.pem" is resolved by ProgramPath; an absolute one is used
    // as it stands.
    return QDir::isAbsolutePath(setting) ? setting : ProgramPath(setting);
}
