#pragma once

// The settings file, the installation store and the service address.

#include <QString>
#include <QVariant>

// Key `index` of section `Skin`: 1 ... 6, anything else counts as 1.
int ReadSkinIndex();
int ReadSkinIndex(const QString &settingsFile);
// Raises AppError("Unable to write to <path>") when the file cannot be written.
void WriteSkinIndex(int index);
void WriteSkinIndex(const QString &settingsFile, int index);

// One value of the settings file, opened and closed around the access.
QVariant ReadSettingsValue(const QString &settingsFile, const QString &section,
                           const QString &key, const QVariant &defaultValue = {});
// Raises AppError("Unable to write to <path>") when the file cannot be written; the file is
// replaced whole, never left half written.
void WriteSettingsValue(const QString &settingsFile, const QString &section, const QString &key,
                        const QVariant &value);

// Value `Ver` of the installation store, empty when absent.
QString ReadInstalledVersion();
QString ReadInstalledVersion(const QString &storeFile);
// "版本号：<version>"
QString VersionCaption();
QString VersionCaption(const QString &storeFile);

// The skin picture file of a skin number: System/Skin/img<n>.png, img1 for numbers outside 2..6.
QString SkinPictureFile(int skin);

// Key `WebUrl` of section `Service` in the settings file, else in the installation store
// (RegistryStore); empty when neither sets it (the shipped file leaves it to the
// administrator, the build tree names the local stand-in).
QString ServiceBaseUrl();
// Key `DownloadUrl` of section `Service`, found the same way.
QString DownloadBaseUrl();
