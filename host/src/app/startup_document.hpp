#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::app {

/// Answers whether a path exists (a file or a folder); any error counts as no.
using ExistsFn = std::function<bool(std::string_view path)>;

/// The file system's answer, through std::filesystem. Any thread.
bool path_exists(std::string_view path);

/// True when `argument`, lower-cased, ends in ".md", ".markdown", ".mdown",
/// ".mkd" or ".mkdn". Any thread.
bool has_markdown_extension(std::string_view argument);

/// The documents the command line asks to open: those of its documents
/// (CommandLine::documents, options already taken out) that are valid UTF-8,
/// exist and have a Markdown extension, in order, each exactly as given.
/// Any thread.
std::vector<std::string> find_startup_documents(std::span<const std::string> arguments,
                                                const ExistsFn& exists = path_exists);

} // namespace velloran::app
