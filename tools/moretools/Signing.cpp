/*
 * Makes Ed25519 key pairs and signs byte strings with them through OpenSSL. generateKeyPair writes
 * both keys as PEM files with QSaveFile. sign loads a PEM private key from memory and returns a
 * raw signature, and signWithKeyFile reads that PEM from a file first. Both signing calls return
 * an empty QByteArray on any failure, so an empty result means no signature.
 */
#include "Signing.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace signing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Copies out whatever the memory BIO holds; an empty or failing BIO gives an empty array.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, size) : QByteArray();
}

// Permissions are set before commit, so the file appears under its final name already restricted.
// Any failed step keeps the old file and reports the path with QSaveFile's error text.
bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
               QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.setPermissions(permissions) || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool generateKeyPair(const QString &privateKeyFile, const QString &publicKeyFile, QString *error)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY *raw = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1
        || EVP_PKEY_keygen(context.get(), &raw) != 1) {
        if (error)
            *error = QStringLiteral("cannot generate an Ed25519 key");
        return false;
    }
    const Key key(raw, EVP_PKEY_free);
    const Bio privateBio(BIO_new(BIO_s_mem()), BIO_free);
    const Bio publicBio(BIO_new(BIO_s_mem()), BIO_free);
    if (!privateBio || !publicBio
        || PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                    nullptr)
            != 1
        || PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1) {
        if (error)
            *error = QStringLiteral("cannot write the key");
        return false;
    }
    // The private key is readable only by its owner, and the public key also by group and others.
    // If the public write fails, the private key file stays written.
    return writeFile(privateKeyFile, bioBytes(privateBio.get()),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner, error)
        && writeFile(publicKeyFile, bioBytes(publicBio.get()),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::ReadOther,
                     error);
}

QByteArray sign(const QByteArray &message, const QByteArray &privateKeyPem)
{
    const Bio bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())), BIO_free);
    if (!bio)
        return {};
    const Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // Only Ed25519 keys are accepted; any other PEM key gives an empty result.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. The one-shot EVP_DigestSign with no digest type signs the
    // whole message, since Ed25519 does its own hashing.
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()),
                          &length, reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()))
            != 1)
        return {};
    // Trims the buffer to the length OpenSSL reports it wrote.
    signature.resize(qsizetype(length));
    return signature;
}

QByteArray signWithKeyFile(const QByteArray &message, const QString &privateKeyFile)
{
    QFile file(privateKeyFile);
    // An unreadable key file gives an empty signature, the same as a bad key.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return sign(message, file.readAll());
}

} // namespace signing
