#pragma once

#include "commands/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace velloran::commands {

/// Deepest nesting of arrays and objects accepted from outside. The JSON
/// library copies, compares and prints values recursively, so a value nested
/// 100,000 levels deep would overflow the stack wherever it is used; nothing
/// the page or a data file holds comes near this.
inline constexpr std::size_t json_depth_limit = 256;

/// Why `text` cannot be read as one JSON value, as the JSON reader says it
/// ("parse error at line 1, column 2: …"); empty when it can. Covers what the
/// reader refuses besides syntax: a leading byte-order mark, numbers out of
/// range ("number overflow parsing '1e400'") and nesting deeper than
/// json_depth_limit. Never throws. Any thread.
std::string json_error_text(std::string_view text);

namespace detail {
/// True when no array or object in `text` nests deeper than
/// json_depth_limit. Brackets inside strings do not count. Any thread.
bool within_depth_limit(std::string_view text);
} // namespace detail

/// Parses text that came from outside the host (a page message, a data
/// file) into `Json` (nlohmann::json or nlohmann::ordered_json), or fails
/// with json_error_text. Only running out of memory throws. Any thread.
template <typename Json = nlohmann::json>
result<Json> parse_json(std::string_view text)
{
    // The parser skips a byte-order mark, but a JSON text may not begin with one.
    if (text.starts_with("\xEF\xBB\xBF") || !detail::within_depth_limit(text))
        return failure(json_error_text(text));
    auto value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return failure(json_error_text(text));
    return value;
}

} // namespace velloran::commands
