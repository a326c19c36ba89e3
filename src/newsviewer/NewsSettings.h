#pragma once

#include <QString>

struct DataFolderChoice;

// The settings file the viewer reads. Tvn keeps its data where ChooseDataFolder puts it: beside
// the installation when that can be written, otherwise in the per-user copy. The viewer lies
// in System/ of the installation, so it makes the same choice for the folder above its own and
// reads that System/NewSendConfig.ini; when the chosen folder holds none, the file beside the
// viewer itself.
QString NewsSettingsFile(const DataFolderChoice &choice, const QString &programDirectory);
QString FindNewsSettingsFile(const QString &programDirectory, const QString &perUserFolder);
