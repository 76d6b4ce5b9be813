#include "bridge/message.hpp"

#include "commands/settings_store.hpp"

namespace velloran::bridge {

result<Call> decode_message(std::string_view message)
{
    auto value = json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::unexpected("invalid message: " + commands::json_error_text(message));
    if (!value.is_object())
        return std::unexpected(std::string("invalid message: expected a JSON object"));
    auto command = value.find("command");
    if (command == value.end() || !command->is_string())
        return std::unexpected(std::string("invalid message: expected a string `command`"));

    Call call{command->get<std::string>(), json::object()};
    if (auto args = value.find("args"); args != value.end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected("invalid message: `args` of command `" + call.command + "` is not an object");
        call.args = std::move(*args);
    }
    return call;
}

} // namespace velloran::bridge
