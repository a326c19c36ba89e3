/*
 * Decodes PNG files, optionally served from a background preload. preloadPngs starts one worker
 * thread that asks the given function for file names, publishes the de-duplicated list, then
 * decodes each in turn. readPng first tries to take a preloaded image: it waits until the list is
 * known and, if the file is listed, until it is decoded. Otherwise it decodes on the calling
 * thread. dropPreloadedPngs discards pending and decoded images so later takes fall back at once.
 * One mutex and condition variable in a single static Preload guard all of this state.
 */
#include "platform/gui/PngFile.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

QImage decodePng(const QString &fileName, QString *error)
{
    QImageReader reader(fileName, "png");
    // With detection off, the file is decoded only as PNG, whatever its content suggests.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

// One name per picture, however the caller wrote the path.
QString pictureKey(const QString &fileName)
{
    // Resource paths starting with ':' stay as written; others become absolute, so "a.png" and
    // "./a.png" share one entry.
    return fileName.startsWith(QLatin1Char(':')) ? fileName
                                                 : QFileInfo(fileName).absoluteFilePath();
}

class Preload
{
public:
    ~Preload()
    {
        if (m_worker.joinable())
            m_worker.join();
    }

    void start(std::function<QStringList()> listFiles)
    {
        std::lock_guard lock(m_mutex);
        // Only the first call starts a worker; later lists are ignored.
        if (m_started)
            return;
        m_started = true;
        m_worker = std::thread([this, listFiles = std::move(listFiles)] { run(listFiles); });
    }

    // The preloaded picture, or false when `key` was not preloaded (or is taken already).
    bool take(const QString &key, QImage *image)
    {
        std::unique_lock lock(m_mutex);
        if (!m_started || m_dropped)
            return false;
        m_changed.wait(lock, [this] { return m_listed; });
        if (!m_pending.contains(key))
            return false;
        m_changed.wait(lock, [&] { return m_done.contains(key); });
        *image = m_done.take(key);
        // Removing the key makes a second take of the same picture return false and decode it
        // itself.
        m_pending.remove(key);
        return true;
    }

    void drop()
    {
        std::lock_guard lock(m_mutex);
        // Anything still on its way is dropped as it arrives.
        m_dropped = true;
        m_pending.clear();
        m_done.clear();
    }

private:
    void run(const std::function<QStringList()> &listFiles)
    {
        QStringList files;
        try {
            files = listFiles();
        } catch (...) {
            // Nothing preloaded: every picture is read where it is needed, as without this.
        }
        QStringList keys;
        {
            std::lock_guard lock(m_mutex);
            for (const QString &file : m_dropped ? QStringList() : files) {
                const QString key = pictureKey(file);
                if (!m_pending.contains(key)) {
                    m_pending.insert(key);
                    keys.append(key);
                }
            }
            // Set even when listFiles threw or the preload was dropped, so waiting takes stop
            // waiting on an empty list.
            m_listed = true;
        }
        m_changed.notify_all();
        for (const QString &key : keys) {
            QImage image = decodePng(key, nullptr);
            {
                std::lock_guard lock(m_mutex);
                // A key dropped while it was being decoded is discarded rather than stored.
                if (m_pending.contains(key))
                    m_done.insert(key, std::move(image));
            }
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_listed = false;
    bool m_dropped = false;
    QSet<QString> m_pending;
    QHash<QString, QImage> m_done;
    std::thread m_worker;
};

Preload &preload()
{
    static Preload instance;
    return instance;
}

} // namespace

QImage readPng(const QString &fileName, QString *error)
{
    QImage image;
    // A preloaded null image, from a failed decode, is retried here so that error gets filled in.
    if (preload().take(pictureKey(fileName), &image) && !image.isNull())
        return image;
    return decodePng(fileName, error);
}

void preloadPngs(std::function<QStringList()> listFiles)
{
    preload().start(std::move(listFiles));
}

void dropPreloadedPngs()
{
    preload().drop();
}

} // namespace platform
