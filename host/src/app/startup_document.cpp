#include "app/startup_document.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include "commands/unicode.hpp"

namespace velloran::app {

namespace {
constexpr std::array<std::string_view, 5> markdown_extensions{".md", ".markdown", ".mdown", ".mkd", ".mkdn"};
}

bool path_exists(std::string_view path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error) && !error;
}

bool has_markdown_extension(std::string_view argument)
{
    // Lower-cased as a whole, with full Unicode rules: the extension test must
    // agree with what the user sees, not with ASCII alone.
    const auto lower = commands::to_lower(argument);
    for (auto extension : markdown_extensions) {
        if (lower.ends_with(extension))
            return true;
    }
    return false;
}

std::vector<std::string> find_startup_documents(std::span<const std::string> arguments, const ExistsFn& exists)
{
    std::vector<std::string> documents;
    for (const auto& argument : arguments) {
        if (!commands::is_valid_utf8(argument))
            continue;
        if (!exists(argument))
            continue;
        if (!has_markdown_extension(argument))
            continue;
        documents.push_back(argument);
    }
    return documents;
}

} // namespace velloran::app
