#include "bridge/message.hpp"

#include "commands/json_reader.hpp"

namespace velloran::bridge {

namespace {

result<Call> decode(std::string_view message)
{
    auto value = commands::parse_json<json>(message);
    if (!value)
        return std::unexpected("invalid message: " + value.error());
    if (!value->is_object())
        return std::unexpected(std::string("invalid message: expected a JSON object"));
    auto command = value->find("command");
    if (command == value->end() || !command->is_string())
        return std::unexpected(std::string("invalid message: expected a string `command`"));

    Call call{command->get<std::string>(), json::object()};
    if (auto args = value->find("args"); args != value->end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected("invalid message: `args` of command `" + call.command + "` is not an object");
        call.args = std::move(*args);
    }
    return call;
}

} // namespace

result<Call> decode_message(std::string_view message)
{
    try {
        return decode(message);
    } catch (const std::exception& error) {
        // The message arrives on the UI thread: nothing may escape from here.
        return std::unexpected("invalid message: " + std::string(error.what()));
    }
}

std::string encode_reply(const json& value)
{
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

result<json> null_reply(result<> outcome)
{
    VELLORAN_TRY(std::move(outcome));
    return json(nullptr);
}

} // namespace velloran::bridge
