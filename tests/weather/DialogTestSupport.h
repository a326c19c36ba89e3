#pragma once

// Answering modal windows in tests: a QTimer::singleShot chain waits for the window to become
// the active modal one and runs the answer inside its event loop. A window that never comes
// gives up after a deadline and closes whatever modal window is open, so no test hangs.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace dialogtest {

struct ModalState
{
    bool answered = false;
    bool cancelled = false;
};

namespace detail {

template<typename T>
void poll(std::function<void(T *)> answer, std::shared_ptr<ModalState> state,
          QDeadlineTimer deadline)
{
    QTimer::singleShot(10, [answer, state, deadline] {
        if (state->cancelled)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *window = qobject_cast<T *>(modal); window && window->isVisible()) {
            state->answered = true;
            answer(window);
            return;
        }
        if (deadline.hasExpired()) {
            if (modal)
                modal->close();
            return;
        }
        poll<T>(answer, state, deadline);
    });
}

} // namespace detail

// A pending answer; it stops waiting when it goes out of scope, so a window a test no longer
// expects is never answered by it.
class [[nodiscard]] ModalAnswer
{
public:
    explicit ModalAnswer(std::shared_ptr<ModalState> state)
        : m_state(std::move(state))
    {
    }
    ModalAnswer(ModalAnswer &&other) noexcept
        : m_state(std::exchange(other.m_state, nullptr))
    {
    }
    ModalAnswer &operator=(ModalAnswer &&other) noexcept
    {
        cancel();
        m_state = std::exchange(other.m_state, nullptr);
        return *this;
    }
    ~ModalAnswer() { cancel(); }

    // The window came and was answered.
    bool came() const { return m_state && m_state->answered; }

private:
    void cancel()
    {
        if (m_state)
            m_state->cancelled = true;
    }
    std::shared_ptr<ModalState> m_state;
};

// Runs `answer` on the next modal window of type T.
template<typename T> ModalAnswer whenModal(std::function<void(T *)> answer, int timeoutMs = 10000)
{
    auto state = std::make_shared<ModalState>();
    detail::poll<T>(std::move(answer), state, QDeadlineTimer(timeoutMs));
    return ModalAnswer(state);
}

// Answers the next message box with `button`, writing "caption|text" into `log`.
inline ModalAnswer answerBox(QStringList *log, QMessageBox::StandardButton button = QMessageBox::Ok,
                             int timeoutMs = 10000)
{
    return whenModal<QMessageBox>(
        [log, button](QMessageBox *box) {
            *log << box->windowTitle() + u'|' + box->text();
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->done(button);
        },
        timeoutMs);
}

// Types text as a user does: ASCII through key presses, anything else committed by the input
// method (as a Chinese input method delivers it).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

// Saves a picture of the widget when TVN_SHOT_DIR names a folder (to look at the windows).
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TVN_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace dialogtest
