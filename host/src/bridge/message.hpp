#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace velloran::bridge {

using json = nlohmann::json;
template <typename T>
using result = std::expected<T, std::string>;

/// One call from the page.
struct Call {
    std::string command;
    json args; ///< always an object ({} when the message had none)
};

/// Parses one message from the page: the JSON text {"command": string,
/// "args": object}. A message of any other shape fails with a text that says
/// what is wrong. Any thread.
result<Call> decode_message(std::string_view message);

} // namespace velloran::bridge
