#pragma once

#include "commands/environment.hpp"
#include "commands/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velloran::commands {

/// Reply of `read_file_path`.
struct OpenedFile {
    std::string path;
    std::string content;
};

/// `read_file_path`: the whole file as UTF-8 text (a byte-order mark is kept);
/// on success the path goes to the front of the recent list. Any thread
/// (blocking).
result<OpenedFile> read_file_path(const Environment& env, const std::string& path);

/// `save_file_path`: replaces the file's whole content (see
/// write_file_atomically); on success the path goes to the front of the
/// recent list. Missing parent folders are not created. Any thread (blocking).
result<> save_file_path(const Environment& env, const std::string& path, std::string_view content);

/// `save_binary_file`: as save_file_path, with raw bytes. Any thread
/// (blocking).
result<> save_binary_file(const Environment& env, const std::string& path, std::span<const std::uint8_t> content);

} // namespace velloran::commands
