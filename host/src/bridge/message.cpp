/*
 * Converts page messages into a Call and builds replies in the form the page expects. decode
 * performs the shape checks. decode_message wraps it so that any exception also becomes an
 * "invalid message" text.
 */
#include "bridge/message.hpp"

#include "commands/json_reader.hpp"

namespace velloran::bridge {

namespace {

result<Call> decode(std::string_view message, std::string_view name_key)
{
    auto value = commands::parse_json<json>(message);
    if (!value)
        return std::unexpected("invalid message: " + value.error());
    if (!value->is_object())
        return std::unexpected(std::string("invalid message: expected a JSON object"));
    auto name = value->find(name_key);
    if (name == value->end() || !name->is_string())
        return std::unexpected("invalid message: expected a string `" + std::string(name_key) + "`");

    Call call{name->get<std::string>(), json::object()};
    // A null "args" is treated like a missing one, so {"command":"x","args":null} yields empty
    // object arguments.
    if (auto args = value->find("args"); args != value->end() && !args->is_null()) {
        if (!args->is_object())
            return std::unexpected("invalid message: `args` of command `" + call.command + "` is not an object");
        call.args = std::move(*args);
    }
    return call;
}

} // namespace

result<Call> decode_message(std::string_view message, std::string_view name_key)
{
    try {
        return decode(message, name_key);
    } catch (const std::exception& error) {
        // The message arrives on the UI thread: nothing may escape from here.
        return std::unexpected("invalid message: " + std::string(error.what()));
    }
}

std::string not_found_text(std::string_view name)
{
    return "Command " + std::string(name) + " not found";
}

std::string encode_reply(const json& value)
{
    // An indent of -1 gives compact text, and ensure_ascii=false keeps non-ASCII characters as raw
    // UTF-8. With replace, invalid UTF-8 becomes U+FFFD instead of throwing.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

result<json> null_reply(result<> outcome)
{
    // A failure returns its error unchanged, and only success reaches the null reply.
    VELLORAN_TRY(std::move(outcome));
    return json(nullptr);
}

} // namespace velloran::bridge
