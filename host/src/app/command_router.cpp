#include "app/command_router.hpp"

namespace velloran::app {

namespace {

void route(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell, std::string_view message,
           platform::Reply& reply)
{
    auto call = bridge::decode_message(message);
    if (!call) {
        reply.send(std::unexpected(call.error()));
        return;
    }
    if (!table->knows(call->command)) {
        reply.send(std::unexpected(bridge::not_found_text(call->command)));
        return;
    }
    const auto stamp = table->stamp();
    if (table->answers_at_once(call->command)) {
        reply.send(table->run(call->command, call->args, stamp));
        return;
    }
    // The task keeps the table alive: a command may still be running when the
    // window has closed and main() is unwinding.
    shell.run_in_pool(
        [table, call = std::move(*call), stamp]() -> platform::Outcome {
            return table->run(call.command, call.args, stamp);
        },
        std::move(reply));
}

} // namespace

void route_invoke(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell,
                  std::string_view message, platform::Reply reply)
{
    try {
        route(table, shell, message, reply);
    } catch (...) {
        // Out of memory while routing: the page still gets its one answer
        // (a reply already handed on is empty and ignores this).
        reply.send(std::unexpected(std::string(commands::background_task_failed_text)));
    }
}

} // namespace velloran::app
