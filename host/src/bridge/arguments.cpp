/*
 * Decodes the page's call arguments one key at a time and builds the texts they fail with. Private
 * helpers find a key (find_arg, required, optional), check its JSON type (as_string, as_bool,
 * as_array) and, on a mismatch, build the invalid-args text through type_mismatch. The public
 * decoders chain these helpers, so a missing key fails before its type is looked at. The optional
 * decoders differ only in giving a fallback for an absent or null key.
 */
#include "bridge/arguments.hpp"

#include <cmath>

namespace velloran::bridge {
namespace {

// A float that happens to be whole still prints as one ("1.0"), so the
// reader sees why it is not an integer.
std::string float_text(double number)
{
    // A finite number whose text shows no '.', 'e' or 'E' gets ".0" appended, so 3.0 reads "3.0"
    // beside an integer's "3"; a non-finite number keeps its dumped text unchanged.
    std::string text = json(number).dump();
    if (std::isfinite(number) && text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string type_mismatch(const json& found, std::string_view expected)
{
    std::string what;
    // Kinds are named in the page's terms: an array is a "sequence", an object a "map", and any
    // type not listed falls to the plain "value".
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
        // The string is dumped with its quotes, and the replace handler puts U+FFFD in place of
        // invalid UTF-8 instead of throwing, so a malformed string still yields a message.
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

namespace {

const json* find_arg(const json& args, std::string_view key)
{
    // Arguments that are not an object (null, an array) hold no key, so each required key reads as
    // missing and each optional one as absent.
    if (!args.is_object())
        return nullptr;
    auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

// The value of a key that must be there.
result<const json*> required(const json& args, std::string_view command, std::string_view key)
{
    // Example: args {} for command "x" and key "path" give "invalid args `path` for command `x`:
    // command x missing required key path".
    const json* value = find_arg(args, key);
    if (value == nullptr)
        return commands::failure(invalid_args_text(command, key,
            "command " + std::string(command) + " missing required key " + std::string(key)));
    return value;
}

// The value of a key that may be left out; nullptr when it is absent or null.
const json* optional(const json& args, std::string_view key)
{
    const json* value = find_arg(args, key);
    // A present null counts as absent, which is what lets every optional decoder give its fallback
    // for both.
    return value != nullptr && !value->is_null() ? value : nullptr;
}

std::unexpected<std::string> wrong_type(std::string_view command, std::string_view key, const json& found,
    std::string_view expected)
{
    return commands::failure(invalid_args_text(command, key, type_mismatch(found, expected)));
}

result<std::string> as_string(const json& value, std::string_view command, std::string_view key)
{
    if (!value.is_string())
        return wrong_type(command, key, value, "a string");
    return value.get<std::string>();
}

result<bool> as_bool(const json& value, std::string_view command, std::string_view key)
{
    if (!value.is_boolean())
        return wrong_type(command, key, value, "a boolean");
    return value.get<bool>();
}

// Not copied: a byte array can be megabytes.
result<const json*> as_array(const json& value, std::string_view command, std::string_view key)
{
    if (!value.is_array())
        return wrong_type(command, key, value, "a sequence");
    return &value;
}

result<const json*> required_array(const json& args, std::string_view command, std::string_view key)
{
    // Presence is checked first, so a missing key reports as missing, not as a type mismatch.
    return as_array(*VELLORAN_TRY(required(args, command, key)), command, key);
}

} // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

result<std::string> string_arg(const json& args, std::string_view command, std::string_view key)
{
    return as_string(*VELLORAN_TRY(required(args, command, key)), command, key);
}

result<std::optional<std::string>> string_or_null_arg(const json& args, std::string_view command, std::string_view key)
{
    // Unlike the optional decoders, the key must be present: null is accepted as none, but an
    // absent key fails.
    const json& value = *VELLORAN_TRY(required(args, command, key));
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        return wrong_type(command, key, value, "a string or null");
    return value.get<std::string>();
}

result<bool> bool_arg(const json& args, std::string_view command, std::string_view key)
{
    return as_bool(*VELLORAN_TRY(required(args, command, key)), command, key);
}

result<std::uint64_t> u64_arg(const json& args, std::string_view command, std::string_view key)
{
    const json& value = *VELLORAN_TRY(required(args, command, key));
    // A non-negative integer is accepted whether it is held as unsigned or as signed; a negative
    // integer, or any float (even 2.0), fails as not "u64".
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return wrong_type(command, key, value, "u64");
}

result<std::vector<std::uint8_t>> bytes_arg(const json& args, std::string_view command, std::string_view key)
{
    const json& value = *VELLORAN_TRY(required_array(args, command, key));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        // Each element must be an integer from 0 to 255: a float such as 1.0 fails as a type
        // mismatch, while 256 or -1 fails with its own "invalid value" text. An empty array gives
        // no bytes.
        if (element.is_number_unsigned() || element.is_number_integer()) {
            bool fits = element.is_number_unsigned() ? element.get<std::uint64_t>() <= 255
                                                     : element.get<std::int64_t>() >= 0 && element.get<std::int64_t>() <= 255;
            if (!fits)
                return commands::failure(invalid_args_text(command, key,
                    "invalid value: integer `" + element.dump() + "`, expected u8"));
            bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
            continue;
        }
        return wrong_type(command, key, element, "u8");
    }
    return bytes;
}

result<std::string> base64_arg(const json& args, std::string_view command, std::string_view key)
{
    const std::string text = VELLORAN_TRY(string_arg(args, command, key));
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::size_t end = text.size();
    // At most two trailing '=' are set aside; a third stays in and then fails as a non-base64
    // character.
    for (int padding = 0; padding < 2 && end > 0 && text[end - 1] == '='; ++padding)
        --end;
    // The text, padding included, must come in whole groups of four characters; an empty string
    // passes and gives no bytes.
    if (text.size() % 4 != 0 || end % 4 == 1)
        return commands::failure(invalid_args_text(command, key, "invalid value: expected base64"));
    std::string bytes;
    bytes.reserve(end / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    // Each character adds six bits, and a byte is taken from the top of the held bits once eight
    // are there, so held never passes 12 and bits shifted off the 32-bit word are no longer
    // needed. Example: "TWE=" has end 3, giving 18 bits, two bytes and two leftover bits that are
    // dropped.
    for (std::size_t i = 0; i < end; ++i) {
        const int value = sextet(text[i]);
        if (value < 0)
            return commands::failure(invalid_args_text(command, key, "invalid value: expected base64"));
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>((bits >> held) & 0xff));
        }
    }
    return bytes;
}

result<json> array_arg(const json& args, std::string_view command, std::string_view key)
{
    return *VELLORAN_TRY(required_array(args, command, key));
}

result<json> value_arg(const json& args, std::string_view command, std::string_view key)
{
    return *VELLORAN_TRY(required(args, command, key));
}

result<bool> optional_bool_arg(const json& args, std::string_view command, std::string_view key, bool fallback)
{
    const json* value = optional(args, key);
    // An absent or null key gives the fallback, but a present value of another type fails rather
    // than falling back.
    return value ? as_bool(*value, command, key) : fallback;
}

result<std::string> optional_string_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = optional(args, key);
    return value ? as_string(*value, command, key) : std::string();
}

result<json> optional_array_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = optional(args, key);
    if (value == nullptr)
        return json::array();
    return *VELLORAN_TRY(as_array(*value, command, key));
}

result<std::optional<commands::DiskStamp>> stamp_arg(const json& args, std::string_view command, std::string_view key)
{
    const json* value = optional(args, key);
    if (value == nullptr)
        return std::nullopt;
    // Any value stamp_from_json does not accept fails with one fixed reason, whatever was sent.
    auto stamp = commands::stamp_from_json(*value);
    if (!stamp)
        return commands::failure(invalid_args_text(command, key,
            "expected a disk stamp from read_document or save_document"));
    return stamp;
}

} // namespace velloran::bridge
