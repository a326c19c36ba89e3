#pragma once

#include <QByteArray>
#include <QString>

class TConfigViteItem;

// Checks on what comes from the download server before the program keeps, copies or runs it.

// A single plain file or folder name: not empty, not "." or "..", no separator, no drive, no
// control character.
bool IsPlainName(const QString &AName);
// A path below the channel folder: relative, '/'-separated plain names, no scheme.
bool IsServerPath(const QString &APath);
// An online catalogue entry whose names and server paths may be used at all.
bool IsValidOnlineEntry(const TConfigViteItem &AEntry);

// SHA-256 of a file as 64 lower-case hex digits; empty when it cannot be read.
QString FileSha256(const QString &AFileName);
// True when the file's SHA-256 equals AExpected (64 hex digits, any letter case). A missing
// or malformed digest never matches.
bool FileMatchesSha256(const QString &AFileName, const QString &AExpected);

// True when ASignature is a valid Ed25519 signature of AMessage under the public key held in
// APublicKeyPem (a PEM "PUBLIC KEY" block). Anything else, a key of another kind included,
// gives false.
bool VerifyEd25519(const QByteArray &AMessage, const QByteArray &ASignature,
                   const QByteArray &APublicKeyPem);
// The same for a file and its detached signature file, with the key from a file.
bool VerifyDetachedSignature(const QString &AFileName, const QString &ASignatureFile,
                             const QString &APublicKeyFile);

// The public key that downloaded catalogues are checked with: the file named by key
// `DownloadKey` of section `Service` in the settings file (relative to the program
// directory when not absolute), by default System/DownloadKey.pem.
QString DownloadKeyFile();
