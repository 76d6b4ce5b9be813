#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace velloran::commands {

/// A command's outcome: the value, or the exact text the page shows.
template <typename T = void>
using result = std::expected<T, std::string>;

/// What a call answers when its work stopped on something unforeseen (out of
/// memory, a stray exception) instead of ending with its own error text.
inline constexpr std::string_view background_task_failed_text = "background task failed";

inline std::unexpected<std::string> failure(std::string text)
{
    return std::unexpected<std::string>(std::move(text));
}

} // namespace velloran::commands

// Keeps the happy path flat: evaluates a result and returns its error from the
// enclosing function (whose result may hold another type), otherwise yields
// the value, or nothing for a result<> (a GNU statement expression).
#define VELLORAN_TRY(expression)                                                \
    ({                                                                          \
        auto _velloran_try_result = (expression);                               \
        if (!_velloran_try_result)                                              \
            return std::unexpected<std::string>(                                \
                std::move(_velloran_try_result).error());                       \
        *std::move(_velloran_try_result);                                       \
    })
