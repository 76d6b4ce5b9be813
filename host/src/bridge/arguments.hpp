#pragma once

// The page's arguments, decoded one key at a time, for the host's commands and
// the shell's own operations alike, so that both fail with the same texts.

#include "bridge/message.hpp"
#include "commands/disk_stamp.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::bridge {

/// "invalid args `key` for command `command`: reason". Any thread.
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

/// "invalid type: integer `5`, expected a string": names what was found and
/// what was wanted, as a sentence for people; the reason of an invalid-args
/// text. Any thread.
std::string type_mismatch(const json& found, std::string_view expected);

// Argument decoders: take `key` from the object `args` of `command` and
// decode it, or fail with the invalid-args text. A missing key fails too,
// except where the decoder names a fallback. Any thread.

result<std::string> string_arg(const json& args, std::string_view command, std::string_view key);
/// A string, or null for none.
result<std::optional<std::string>> string_or_null_arg(const json& args, std::string_view command, std::string_view key);
result<bool> bool_arg(const json& args, std::string_view command, std::string_view key);
/// A whole number from 0 up.
result<std::uint64_t> u64_arg(const json& args, std::string_view command, std::string_view key);
/// An array of integers from 0 to 255, one per byte.
result<std::vector<std::uint8_t>> bytes_arg(const json& args, std::string_view command, std::string_view key);
/// A string of standard base64 (padded), decoded to its bytes.
result<std::string> base64_arg(const json& args, std::string_view command, std::string_view key);
/// An array, its elements left to the caller.
result<json> array_arg(const json& args, std::string_view command, std::string_view key);
/// Any JSON value, null included.
result<json> value_arg(const json& args, std::string_view command, std::string_view key);

// Optional arguments: an absent key and null both give the fallback.

result<bool> optional_bool_arg(const json& args, std::string_view command, std::string_view key, bool fallback);
/// "" when absent.
result<std::string> optional_string_arg(const json& args, std::string_view command, std::string_view key);
/// [] when absent.
result<json> optional_array_arg(const json& args, std::string_view command, std::string_view key);
/// A disk stamp the host gave out (read_document, save_document); none when absent.
result<std::optional<commands::DiskStamp>> stamp_arg(const json& args, std::string_view command,
    std::string_view key);

} // namespace velloran::bridge
