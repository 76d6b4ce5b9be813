#include "app/command_router.hpp"

namespace velloran::app {

namespace {

// What a successful call answers with when nothing was written after all.
bool wrote_nothing(const platform::json& answer)
{
    auto conflict = answer.find("conflict");
    return answer.is_object() && conflict != answer.end() && *conflict == true;
}

// A message this long (a save of a large document, its journal) is decoded
// on the pool: parsing megabytes of JSON on the UI thread would hold the
// window's keys and frames meanwhile. Shorter ones parse in well under a
// millisecond, and answering them on the spot keeps malformed calls cheap.
constexpr std::size_t decode_on_pool_above = 256 * 1024;

void route_large(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell,
                 std::string_view message, platform::Reply& reply)
{
    // Written by the task, read by the reply, which runs after the task ends.
    auto recent = std::make_shared<std::optional<std::string>>();
    platform::Reply answer([&shell, recent, page = std::move(reply)](platform::Outcome outcome) mutable {
        if (*recent && outcome && !wrote_nothing(*outcome))
            shell.add_recent_document(**recent);
        page.send(std::move(outcome));
    });
    // Stamped here, in arrival order, like every other call.
    const auto stamp = table->stamp();
    shell.run_in_pool(
        [table, text = std::string(message), stamp, recent]() -> platform::Outcome {
            auto call = bridge::decode_message(text);
            if (!call)
                return std::unexpected(call.error());
            if (!table->knows(call->command))
                return std::unexpected(bridge::not_found_text(call->command));
            *recent = recent_document_of(*call);
            return table->run(call->command, call->args, stamp);
        },
        std::move(answer));
}

void route(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell, std::string_view message,
           platform::Reply& reply)
{
    if (message.size() > decode_on_pool_above) {
        route_large(table, shell, message, reply);
        return;
    }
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
