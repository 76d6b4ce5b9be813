#pragma once

// The decision behind closing the window, free of any toolkit: the window's
// close button asks the page first (it may hold unsaved documents and ask the
// user), yet a page that never answers must not keep the window open forever.

#include <chrono>

namespace velloran::platform {

/// How long the page may take to answer a close request before the window
/// closes anyway, unless one of the page's dialogs is waiting for the user.
inline constexpr std::chrono::milliseconds close_answer_timeout{2000};

/// Not thread-safe: owned and driven by the UI thread.
class ClosePrompt {
public:
    /// What the backend must do after an event.
    enum class Step {
        nothing,
        ask_page,       // emit the close request to the page and arm the answer timer
        arm_timer,      // arm the answer timer again (a page dialog has just closed)
        cancel_timer,   // the page kept the window; forget the pending answer
        close_window,   // destroy the window now (cancelling any armed timer)
    };

    /// The user asked to close the window (close button, window manager).
    Step on_close_request();
    /// The page answered (or volunteered) `close_answer`.
    Step on_answer(bool close);
    /// The answer timer fired.
    Step on_timeout();
    /// A page dialog (confirm) opened or closed.
    Step on_page_dialog(bool opened);

    bool closing() const { return m_state == State::closing; }

private:
    enum class State {
        idle,
        waiting,   // asked the page; timer armed
        deferred,  // timer expired while a page dialog was open; no timer armed
        closing,
    };
    State m_state = State::idle;
    int m_open_dialogs = 0;
};

} // namespace velloran::platform
