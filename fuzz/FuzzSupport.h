#pragma once

// Shared by the fuzz targets: a failed property stops the run the way a crash does, scratch
// files live in one private folder (in memory where the system offers one), and targets that
// need Qt's plugins get an application object.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

[[noreturn]] inline void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "property failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

inline void check(bool condition, const char *what, const QString &detail = {})
{
    if (!condition)
        fail(what, detail);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A private folder for the whole run, removed at exit.
inline const QTemporaryDir &scratchDir()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                        : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tvn-fuzz-XXXXXX"));
        if (!made->isValid())
            fail("scratch folder", made->errorString());
        return made;
    }();
    return *dir;
}

inline QString scratchPath(const QString &name)
{
    return scratchDir().filePath(name);
}

// Writes the bytes to a scratch file and returns its path.
inline QString writeScratch(const QString &name, const QByteArray &content)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        fail("writing a scratch file", path);
    return path;
}

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the run
}

} // namespace fuzz
