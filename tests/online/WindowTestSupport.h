#pragma once

// Small helpers of the window tests: modal dialogs answered from a timer, a stand-in browser,
// and screenshots kept when TVN_SCREENSHOT_DIR names a folder.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

// Stands in for the browser: records what the shell was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

// Runs `answer` on the next modal dialog once it is shown; gives up after five seconds, closing
// whatever modal window is up so no test hangs.
inline void answerModal(std::function<void(QDialog *)> answer, int triesLeft = 100)
{
    QTimer::singleShot(50, [answer = std::move(answer), triesLeft]() mutable {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            answer(dialog);
            return;
        }
        if (triesLeft > 0)
            answerModal(std::move(answer), triesLeft - 1);
        else if (QWidget *stuck = QApplication::activeModalWidget())
            stuck->close();
    });
}

inline void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TVN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Types text as key presses carrying it, one character at a time (QTest's key clicks take
// Latin-1 only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
