#include "commands/json_reader.hpp"

#include <string>

namespace velloran::commands {
namespace detail {

// The parser's messages begin with an exception id ("[json.exception.
// parse_error.101] "), which means nothing to a user.
std::string without_exception_id(std::string_view message)
{
    if (message.starts_with("[json.exception.")) {
        auto end = message.find("] ");
        if (end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    return std::string(message);
}

// Offset of the bracket that goes one level too deep, or npos.
std::size_t too_deep_at(std::string_view text)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char byte = text[index];
        if (in_string) {
            if (byte == '\\')
                ++index; // the escaped character cannot end the string
            else if (byte == '"')
                in_string = false;
            continue;
        }
        switch (byte) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > json_depth_limit)
                return index;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return std::string_view::npos;
}

// Line and column as the JSON reader counts them: from 1, in bytes.
std::string position_text(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t index = 0; index < offset; ++index) {
        if (text[index] == '\n') {
            ++line;
            line_start = index + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

bool within_depth_limit(std::string_view text)
{
    return too_deep_at(text) == std::string_view::npos;
}

} // namespace detail

std::string json_error_text(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return "parse error at line 1, column 1: syntax error while parsing value - "
               "invalid literal; expected a JSON value";
    if (auto deep = detail::too_deep_at(text); deep != std::string_view::npos)
        return "parse error at " + detail::position_text(text, deep) + ": nesting deeper than "
            + std::to_string(json_depth_limit) + " levels";
    try {
        [[maybe_unused]] auto parsed = nlohmann::json::parse(text);
        return {};
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors, and numbers no double can hold (out_of_range).
        return detail::without_exception_id(error.what());
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace velloran::commands
