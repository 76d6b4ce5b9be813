#pragma once

#include "commands/result.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velloran::bridge {

/// The bridge's JSON: objects keep their members in insertion order, so a
/// reply reaches the page with its keys in the order the command built them
/// (`path` before `content`, say). Settings are the exception: the store
/// sorts them itself.
using json = nlohmann::ordered_json;
using commands::result;

/// One call from the page.
struct Call {
    std::string command;
    json args; ///< always an object ({} when the message had none)
};

/// Parses one message from the page: the JSON text {"command": string,
/// "args": object}, or {"op": string, "args": object} for the shell's own
/// operations when `name_key` is "op". A message of any other shape, or one
/// the JSON reader refuses (too deep, a number out of range), fails with a
/// text that says what is wrong. Never throws. Any thread.
result<Call> decode_message(std::string_view message, std::string_view name_key = "command");

/// "Command X not found": the answer to a name nothing answers. Any thread.
std::string not_found_text(std::string_view name);

/// The JSON text of a reply's value, as the page receives it: compact, and
/// any text that is not UTF-8 shows U+FFFD in its place. Only running out of
/// memory throws. Any thread.
std::string encode_reply(const json& value);

/// A command that only reports success answers null. Any thread.
result<json> null_reply(result<> outcome);

} // namespace velloran::bridge
