#include "core/FileHelpers.h"

#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

void DeleteFileIfExists(const QString &path)
{
    // No file is locked against deletion here; other failures pass silently.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool IsFileMissingOrEmpty(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.size() == 0;
}

QString ReadUtf8TextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A byte-order mark stays in the text as U+FEFF; callers see the file as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(file.readAll());
}
