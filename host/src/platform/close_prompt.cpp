/*
 * A small state machine for closing the window: each event moves it between idle, waiting,
 * deferred and closing and returns the Step the backend carries out. A close request asks the page
 * and arms one timer. An answer or a timeout settles it. A timeout that comes while page dialogs
 * are open waits until their count is back to zero.
 */
#include "platform/close_prompt.hpp"

namespace velloran::platform {

ClosePrompt::Step ClosePrompt::on_close_request()
{
    if (m_state != State::idle)
        return Step::nothing; // already asking: one question, one timer
    m_state = State::waiting;
    return Step::ask_page;
}

ClosePrompt::Step ClosePrompt::on_answer(bool close)
{
    if (m_state == State::closing)
        return Step::nothing;
    if (close) {
        m_state = State::closing;
        return Step::close_window;
    }
    // Example: a "keep" answer while waiting gives cancel_timer. The same answer volunteered while
    // idle gives nothing, since no timer was armed.
    const bool was_asking = m_state != State::idle;
    m_state = State::idle;
    return was_asking ? Step::cancel_timer : Step::nothing;
}

ClosePrompt::Step ClosePrompt::on_timeout()
{
    if (m_state != State::waiting)
        return Step::nothing;
    if (m_open_dialogs > 0) {
        // The user is being asked; the answer follows their choice.
        m_state = State::deferred;
        return Step::nothing;
    }
    m_state = State::closing;
    return Step::close_window;
}

ClosePrompt::Step ClosePrompt::on_page_dialog(bool opened)
{
    if (opened) {
        ++m_open_dialogs;
        return Step::nothing;
    }
    if (m_open_dialogs > 0)
        --m_open_dialogs;
    if (m_state == State::deferred && m_open_dialogs == 0) {
        m_state = State::waiting;
        return Step::arm_timer;
    }
    return Step::nothing;
}

} // namespace velloran::platform
