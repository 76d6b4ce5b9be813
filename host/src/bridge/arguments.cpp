#include "bridge/arguments.hpp"

#include <cmath>

namespace velloran::bridge {
namespace detail {

// A float that happens to be whole still prints as one ("1.0"), so the
// reader sees why it is not an integer.
std::string float_text(double number)
{
    std::string text = json(number).dump();
    if (std::isfinite(number) && text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

std::string type_mismatch(const json& found, std::string_view expected)
{
    std::string what;
    switch (found.type()) {
    case json::value_t::null:
        what = "null";
        break;
    case json::value_t::boolean:
        what = std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`";
        break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        what = "integer `" + found.dump() + "`";
        break;
    case json::value_t::number_float:
        what = "floating point `" + float_text(found.get<double>()) + "`";
        break;
    case json::value_t::string:
        what = "string " + found.dump(-1, ' ', false, json::error_handler_t::replace);
        break;
    case json::value_t::array:
        what = "sequence";
        break;
    case json::value_t::object:
        what = "map";
        break;
    default:
        what = "value";
        break;
    }
    return "invalid type: " + what + ", expected " + std::string(expected);
}

const json* find_arg(const json& args, std::string_view key)
{
    if (!args.is_object())
        return nullptr;
    auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

std::string missing_key(std::string_view command, std::string_view key)
{
    return invalid_args_text(command, key,
        "command " + std::string(command) + " missing required key " + std::string(key));
}

} // namespace detail

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

result<std::string> string_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = detail::find_arg(args, key);
    if (value == nullptr)
        return std::unexpected(detail::missing_key(command, key));
    if (!value->is_string())
        return std::unexpected(invalid_args_text(command, key, detail::type_mismatch(*value, "a string")));
    return value->get<std::string>();
}

result<std::vector<std::uint8_t>> bytes_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = detail::find_arg(args, key);
    if (value == nullptr)
        return std::unexpected(detail::missing_key(command, key));
    if (!value->is_array())
        return std::unexpected(invalid_args_text(command, key, detail::type_mismatch(*value, "a sequence")));

    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const auto& element : *value) {
        if (element.is_number_unsigned() || element.is_number_integer()) {
            bool fits = element.is_number_unsigned() ? element.get<std::uint64_t>() <= 255
                                                     : element.get<std::int64_t>() >= 0 && element.get<std::int64_t>() <= 255;
            if (!fits)
                return std::unexpected(invalid_args_text(command, key,
                    "invalid value: integer `" + element.dump() + "`, expected u8"));
            bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
            continue;
        }
        return std::unexpected(invalid_args_text(command, key, detail::type_mismatch(element, "u8")));
    }
    return bytes;
}

result<json> value_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = detail::find_arg(args, key);
    if (value == nullptr)
        return std::unexpected(detail::missing_key(command, key));
    return *value;
}

} // namespace velloran::bridge
