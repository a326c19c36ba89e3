#pragma once

// Paths of this build a test reads (the System tree, programs, fixtures), named by the macros
// tvn_test_paths() defines. They are kept out of the test's own objects (see
// cmake/TvnSettings.cmake), so a test compiled in one clone serves every other.

#include <QString>

const char *TvnBuildPathText(const char *name);

inline QString TvnBuildPath(const char *name)
{
    return QString::fromUtf8(TvnBuildPathText(name));
}
