#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its data. An installed program lies in a folder ordinary users
// cannot write; then the data lives in a per-user folder seeded from the installed System/
// tree, while the executables stay where they were installed.
struct DataFolderChoice
{
    QString directory;   // the program directory for data, with a trailing '/'
    bool perUser = false; // the per-user folder was chosen
    QStringList errors;  // files that could not be copied
};

// The file an installation puts beside the program: its System/ is never written then.
inline constexpr char InstalledMarker[] = "tovarin-installed";

// The installation store a build tree carries beside its program, with the values an
// installation writes into the system's (`Ver`); an installed program never reads it.
inline constexpr char BuildTreeStore[] = "TvN.ini";

// The folder with one "/" at its end, as program paths are joined.
QString WithTrailingSlash(QString dir);

// The per-user data folder: <XDG data home>/Tovarin.
QString PerUserDataFolder();

// Chooses the program directory for an installation in `installDirectory`: beside it when its
// System/ can be written and it is no installation (the build tree), otherwise `perUserFolder`, into which every installed System/ file
// that is missing there (executables excepted) is copied.
DataFolderChoice ChooseDataFolder(const QString &installDirectory, const QString &perUserFolder);

// Chooses for this program and makes the choice the program directory (SetProgramDirectory).
// A build tree's own store (BuildTreeStore) becomes the system file of the registry store.
DataFolderChoice InitProgramDirectory();
