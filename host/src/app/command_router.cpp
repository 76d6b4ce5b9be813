#include "app/command_router.hpp"

namespace velloran::app {

namespace {

// What a successful call answers with when nothing was written after all.
bool wrote_nothing(const platform::json& answer)
{
    auto conflict = answer.find("conflict");
    return answer.is_object() && conflict != answer.end() && *conflict == true;
}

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
    if (auto path = recent_document_of(*call)) {
        reply = platform::Reply(
            [&shell, path = std::move(*path), page = std::move(reply)](platform::Outcome outcome) mutable {
                if (outcome && !wrote_nothing(*outcome))
                    shell.add_recent_document(path);
                page.send(std::move(outcome));
            });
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

std::optional<std::string> recent_document_of(const bridge::Call& call)
{
    if (call.command != "read_document" && call.command != "save_document")
        return std::nullopt;
    auto path = call.args.find("path");
    if (path == call.args.end() || !path->is_string())
        return std::nullopt;
    if (auto recent = call.args.find("recent"); recent != call.args.end() && *recent == false)
        return std::nullopt;
    return path->get<std::string>();
}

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
