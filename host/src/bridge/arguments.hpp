#pragma once

#include "bridge/message.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::bridge {

/// "invalid args `key` for command `command`: reason".
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

/// Argument decoders: take `key` from the object `args` of `command` and
/// decode it, or fail with the invalid-args text. Any thread.
result<std::string> string_arg(const json& args, std::string_view command, std::string_view key);
result<std::vector<std::uint8_t>> bytes_arg(const json& args, std::string_view command, std::string_view key);
result<json> value_arg(const json& args, std::string_view command, std::string_view key);

namespace detail {
/// "invalid type: integer `5`, expected a string": names what was found and
/// what was wanted, as a sentence for people.
std::string type_mismatch(const json& found, std::string_view expected);
} // namespace detail

} // namespace velloran::bridge
