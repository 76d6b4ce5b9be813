#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velloran::app {

/// Answers whether a path exists (a file or a folder); any error counts as no.
using ExistsFn = std::function<bool(std::string_view path)>;

/// The file system's answer, through std::filesystem. Any thread.
bool path_exists(std::string_view path);

/// True when `argument`, lower-cased, ends in ".md", ".markdown", ".mdown",
/// ".mkd" or ".mkdn". Any thread.
bool has_markdown_extension(std::string_view argument);

/// The document the command line asks to open: the first of its documents
/// (CommandLine::documents, options already taken out) that is valid UTF-8,
/// exists and has a Markdown extension, returned exactly as given. Later
/// arguments are ignored. Any thread.
std::optional<std::string> find_startup_document(std::span<const std::string> arguments,
                                                 const ExistsFn& exists = path_exists);

} // namespace velloran::app
