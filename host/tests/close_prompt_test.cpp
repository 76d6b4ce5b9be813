/*
 * Drives a ClosePrompt through scripted event sequences and checks the Step each event returns.
 * apply turns each test Event into a call on one of the prompt's handlers. Each Script pairs
 * events with the steps expected for them. The parameterized test feeds one fresh prompt the
 * events in order, so state carries from event to event within a script but never between scripts.
 * The scripts cover a page that agrees or keeps the window, a silent page closed by the timeout, a
 * page dialog holding the window open, and late or unasked events.
 */
#include "platform/close_prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velloran::platform::ClosePrompt;
using Step = ClosePrompt::Step;

// answer_close and answer_keep are the page's reply to being asked; dialog_opens and dialog_closes
// report a dialog shown by the page.
enum class Event { close_request, answer_close, answer_keep, timeout, dialog_opens, dialog_closes };

// The page's answer reaches on_answer as a bool, where true means close.
Step apply(ClosePrompt& prompt, Event event)
{
    switch (event) {
    case Event::close_request: return prompt.on_close_request();
    case Event::answer_close: return prompt.on_answer(true);
    case Event::answer_keep: return prompt.on_answer(false);
    case Event::timeout: return prompt.on_timeout();
    case Event::dialog_opens: return prompt.on_page_dialog(true);
    case Event::dialog_closes: return prompt.on_page_dialog(false);
    }
    // Reached only for a value outside the listed enumerators; it keeps every path returning a
    // Step.
    return Step::nothing;
}

// name becomes the generated test name, so it may hold only letters, digits and underscores.
struct Script {
    const char* name;
    std::vector<std::pair<Event, Step>> steps;
};

class CloseScripts : public ::testing::TestWithParam<Script> {};

TEST_P(CloseScripts, StepsFollowTheEvents)
{
    // One prompt per script, because each expected step depends on every earlier event of that
    // script.
    ClosePrompt prompt;
    int index = 0;
    for (auto [event, expected] : GetParam().steps) {
        // The index in the message points to the event in the script that diverged.
        EXPECT_EQ(apply(prompt, event), expected) << "at event " << index;
        ++index;
    }
}

using E = Event;
// As these scripts pin it: a timeout that fires while a page dialog is open is swallowed, and
// closing that dialog returns arm_timer to start a new wait; if no timeout fired meanwhile,
// closing the dialog returns nothing. A second request while waiting returns nothing, so timers
// never stack. After close_window, every later event returns nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CloseScripts,
    ::testing::Values(
        Script{"page_agrees", {{E::close_request, Step::ask_page}, {E::answer_close, Step::close_window}}},
        Script{"page_keeps_then_user_closes_again",
               {{E::close_request, Step::ask_page},
                {E::answer_keep, Step::cancel_timer},
                {E::timeout, Step::nothing},
                {E::close_request, Step::ask_page}}},
        Script{"second_request_does_not_stack_timers",
               {{E::close_request, Step::ask_page}, {E::close_request, Step::nothing}, {E::timeout, Step::close_window}}},
        Script{"silent_page_closes_after_timeout", {{E::close_request, Step::ask_page}, {E::timeout, Step::close_window}}},
        Script{"open_confirm_holds_the_window",
               {{E::close_request, Step::ask_page},
                {E::dialog_opens, Step::nothing},
                {E::timeout, Step::nothing},
                {E::dialog_closes, Step::arm_timer},
                {E::answer_close, Step::close_window}}},
        Script{"timer_rearmed_after_confirm_still_closes_a_silent_page",
               {{E::close_request, Step::ask_page},
                {E::dialog_opens, Step::nothing},
                {E::timeout, Step::nothing},
                {E::dialog_closes, Step::arm_timer},
                {E::timeout, Step::close_window}}},
        Script{"user_cancels_in_confirm",
               {{E::close_request, Step::ask_page},
                {E::dialog_opens, Step::nothing},
                {E::dialog_closes, Step::nothing},
                {E::answer_keep, Step::cancel_timer},
                {E::timeout, Step::nothing}}},
        Script{"dialog_open_before_the_request",
               {{E::dialog_opens, Step::nothing}, {E::close_request, Step::ask_page}, {E::timeout, Step::nothing},
                {E::dialog_closes, Step::arm_timer}}},
        Script{"late_timer_after_close_does_nothing",
               {{E::close_request, Step::ask_page}, {E::answer_close, Step::close_window}, {E::timeout, Step::nothing},
                {E::answer_close, Step::nothing}, {E::close_request, Step::nothing}}},
        Script{"unasked_answer_keep_is_ignored", {{E::answer_keep, Step::nothing}, {E::close_request, Step::ask_page}}},
        Script{"unasked_answer_close_closes", {{E::answer_close, Step::close_window}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
