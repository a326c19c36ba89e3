#pragma once

// Helpers of the page and dialog tests: a program directory seeded from the build's System
// tree, catalogue documents, stand-in programs that write down their start, and answering
// modal windows.

#include "support/BuildPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace PageTest {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the files of the build's System tree the pages read: catalogues, tile pictures and
// the two fixed pictures.
inline bool seedSystem(const QString &programDirectory)
{
    const QDir source(TVN_SYSTEM_DIR);
    const QDir target(programDirectory + QStringLiteral("/System"));
    if (!target.mkpath(QStringLiteral("Tools")))
        return false;
    for (const QString &name :
         {QStringLiteral("ToolsConfig.xml"), QStringLiteral("GamesConfig.xml"),
          QStringLiteral("NoImage.png"), QStringLiteral("AddDefault.png")}) {
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            return false;
    }
    const QDir tools(source.filePath(QStringLiteral("Tools")));
    for (const QString &name : tools.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        if (!QFile::copy(tools.filePath(name), target.filePath(QStringLiteral("Tools/") + name)))
            return false;
    }
    return true;
}

struct Item
{
    Item(int index, QString text, int runType, QString exeFileName, bool isUser = false,
         QString imageFileName = {})
        : index(index)
        , text(std::move(text))
        , runType(runType)
        , exeFileName(std::move(exeFileName))
        , isUser(isUser)
        , imageFileName(std::move(imageFileName))
    {
    }
    int index = 0;
    QString text;
    int runType = 0;
    QString exeFileName;
    bool isUser = false;
    QString imageFileName;
};

inline QByteArray catalogue(const QList<Item> &items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ToolsConfig>\n<ViewItems>";
    for (const Item &item : items) {
        xml += "<ViewItem><Index>" + QByteArray::number(item.index) + "</Index><RunType>"
            + QByteArray::number(item.runType) + "</RunType><Text>" + item.text.toUtf8()
            + "</Text><Description>" + item.text.toUtf8() + "</Description><ExeFileName>"
            + item.exeFileName.toHtmlEscaped().toUtf8() + "</ExeFileName><ImageFileName>"
            + item.imageFileName.toUtf8() + "</ImageFileName><IsUser>"
            + (item.isUser ? "true" : "false") + "</IsUser></ViewItem>";
    }
    return xml + "</ViewItems>\n</ToolsConfig>\n";
}

// The values of one field element of every item of a catalogue file, in file order.
inline QStringList fieldValues(const QString &path, const QString &field)
{
    QStringList values;
    const QString text = QString::fromUtf8(readFile(path));
    const QString open = QLatin1Char('<') + field + QLatin1Char('>');
    const QString close = QStringLiteral("</") + field + QLatin1Char('>');
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1)) {
        const qsizetype start = at + open.size();
        values.append(text.mid(start, text.indexOf(close, start) - start));
    }
    return values;
}

// A stand-in program: writes "started <pid> <working directory>" to `log` and runs until it
// is stopped or `seconds` have passed.
inline bool writeProgram(const QString &path, const QString &log, int seconds = 30)
{
    const QByteArray script = QStringLiteral("#!/bin/sh\n"
                                             "echo \"started $$ $(pwd)\" >> '%1'\n"
                                             "trap 'kill $child 2>/dev/null; exit 0' TERM\n"
                                             "sleep %2 & child=$!\n"
                                             "wait $child\n")
                                  .arg(log)
                                  .arg(seconds)
                                  .toUtf8();
    if (!writeFile(path, script))
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

inline QStringList programLog(const QString &log)
{
    return QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers the next modal window of type T: polls until it is the active modal window, then
// runs `answer` on it. Polling ends with `context`. A window that never comes is reported and
// whatever modal dialog is up instead is rejected, so that no test hangs.
template<typename T>
void whenModal(QObject *context, std::function<void(T *)> answer, int attempts = 500)
{
    QTimer::singleShot(10, context, [context, answer = std::move(answer), attempts]() mutable {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            answer(window);
            return;
        }
        if (attempts > 0) {
            whenModal<T>(context, std::move(answer), attempts - 1);
            return;
        }
        qWarning("the expected modal window did not open");
        if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            other->reject();
    });
}

template<typename T> void whenModal(std::function<void(T *)> answer)
{
    whenModal<T>(qApp, std::move(answer));
}

// Picks a file in an open file dialog and confirms it, as typing its path does. (selectFile
// leaves the name field alone while that field has the focus.)
inline void chooseFile(QFileDialog *dialog, const QString &file)
{
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(file);
    else
        dialog->selectFile(file);
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace PageTest
