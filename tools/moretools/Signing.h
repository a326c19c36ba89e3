#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 keys and detached signatures for the download tree of the local stand-in. Only the
// build and the tests sign; the program itself only checks (online/DownloadCheck.h).
namespace signing {

// Writes a new key pair as PEM files (private key unencrypted, owner-only permissions).
// Returns false, with `error` set, when it cannot.
bool generateKeyPair(const QString &privateKeyFile, const QString &publicKeyFile,
                     QString *error = nullptr);
// The 64-byte signature of `message` with the PEM private key; empty on failure.
QByteArray sign(const QByteArray &message, const QByteArray &privateKeyPem);
// The same with the key read from a file.
QByteArray signWithKeyFile(const QByteArray &message, const QString &privateKeyFile);

} // namespace signing
