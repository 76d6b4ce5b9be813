#include "platform/shell_request.hpp"

#include <algorithm>

#include "commands/disk_stamp.hpp"
#include "commands/json_reader.hpp"
#include "commands/unicode.hpp"

namespace velloran::platform {

namespace {

using json = nlohmann::json;
using decoded = std::expected<ShellRequest, std::string>;

std::unexpected<std::string> invalid(std::string_view op, std::string_view why)
{
    return std::unexpected("invalid args for shell operation `" + std::string(op) + "`: " + std::string(why));
}

std::expected<std::vector<FileFilter>, std::string> decode_filters(std::string_view op, const json& args)
{
    std::vector<FileFilter> filters;
    auto it = args.find("filters");
    if (it == args.end() || it->is_null())
        return filters;
    if (!it->is_array())
        return invalid(op, "filters must be an array");
    for (const auto& item : *it) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
            !item["extensions"].is_array())
            return invalid(op, "a filter needs a name and an array of extensions");
        FileFilter filter{item["name"].get<std::string>(), {}};
        for (const auto& extension : item["extensions"]) {
            if (!extension.is_string())
                return invalid(op, "an extension must be a string");
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::expected<bool, std::string> decode_flag(std::string_view op, const json& args, const char* key)
{
    auto it = args.find(key);
    if (it == args.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        return invalid(op, std::string(key) + " must be a boolean");
    return it->get<bool>();
}

std::expected<std::string, std::string> decode_string(std::string_view op, const json& args, const char* key)
{
    auto it = args.find(key);
    if (it == args.end() || !it->is_string())
        return invalid(op, std::string(key) + " must be a string");
    return it->get<std::string>();
}

decoded decode_watch_files(std::string_view op, const json& args)
{
    auto files = args.find("files");
    if (files == args.end() || !files->is_array())
        return invalid(op, "files must be an array");
    WatchFilesRequest request;
    for (const auto& file : *files) {
        auto path = file.is_object() ? file.find("path") : file.end();
        if (!file.is_object() || path == file.end() || !path->is_string())
            return invalid(op, "a watched file needs a path");
        commands::WatchedFiles::File watched{path->get<std::string>(), std::nullopt};
        if (auto stamp = file.find("stamp"); stamp != file.end() && !stamp->is_null()) {
            watched.known = commands::stamp_from_json(nlohmann::ordered_json(*stamp));
            if (!watched.known)
                return invalid(op, "a stamp must be one the host gave");
        }
        request.files.push_back(std::move(watched));
    }
    return request;
}

bool is_scheme_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

decoded decode(std::string_view message)
{
    auto read = commands::parse_json(message);
    if (!read || !read->is_object())
        return std::unexpected(std::string("shell message is not a JSON object"));
    const json& parsed = *read;
    auto op_it = parsed.find("op");
    if (op_it == parsed.end() || !op_it->is_string())
        return std::unexpected(std::string("shell message has no operation"));
    const auto op = op_it->get<std::string>();
    static const json no_args = json::object();
    auto args_it = parsed.find("args");
    const json& args = (args_it == parsed.end() || args_it->is_null()) ? no_args : *args_it;
    if (!args.is_object())
        return invalid(op, "args must be an object");

    if (op == "open_dialog") {
        OpenDialogRequest request;
        auto filters = decode_filters(op, args);
        if (!filters)
            return std::unexpected(filters.error());
        auto directory = decode_flag(op, args, "directory");
        if (!directory)
            return std::unexpected(directory.error());
        auto multiple = decode_flag(op, args, "multiple");
        if (!multiple)
            return std::unexpected(multiple.error());
        return OpenDialogRequest{std::move(*filters), *directory, *multiple};
    }
    if (op == "save_dialog") {
        auto filters = decode_filters(op, args);
        if (!filters)
            return std::unexpected(filters.error());
        std::string default_path;
        if (auto it = args.find("defaultPath"); it != args.end() && !it->is_null()) {
            if (!it->is_string())
                return invalid(op, "defaultPath must be a string");
            default_path = it->get<std::string>();
        }
        return SaveDialogRequest{std::move(default_path), std::move(*filters)};
    }
    if (op == "open_url") {
        auto url = decode_string(op, args, "url");
        if (!url)
            return std::unexpected(url.error());
        return OpenUrlRequest{std::move(*url)};
    }
    if (op == "close_answer") {
        auto it = args.find("close");
        if (it == args.end() || !it->is_boolean())
            return invalid(op, "close must be a boolean");
        return CloseAnswer{it->get<bool>()};
    }
    if (op == "watch_files")
        return decode_watch_files(op, args);
    if (op == "enable_spell_checking")
        return EnableSpellChecking{};
    return std::unexpected("Shell operation " + op + " not found");
}

} // namespace

decoded decode_shell_request(std::string_view message)
{
    try {
        return decode(message);
    } catch (const std::exception& error) {
        // Decoded on the UI thread: nothing may escape from here.
        return std::unexpected("shell message could not be read: " + std::string(error.what()));
    }
}

nlohmann::ordered_json file_changed_payload(const commands::WatchedFiles::Change& change)
{
    using ordered = nlohmann::ordered_json;
    const bool deleted = change.state == commands::DiskState::missing;
    return ordered{{"path", commands::to_valid_utf8(change.path)}, {"kind", deleted ? "deleted" : "changed"},
        {"stamp", change.stamp && !deleted ? commands::stamp_to_json(*change.stamp) : ordered(nullptr)}};
}

bool is_openable_url(std::string_view url)
{
    // Anything that is not a plain printable address (spaces, controls) is
    // refused rather than repaired: the page sends what its URL parser produced.
    if (url.empty() || std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0]) ||
        !std::all_of(url.begin(), url.begin() + colon, is_scheme_char))
        return false;
    std::string scheme;
    std::ranges::transform(url.substr(0, colon), std::back_inserter(scheme), lower);
    auto rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
    if (scheme == "mailto" || scheme == "tel")
        return true;
    return false;
}

SaveStart split_default_path(std::string_view default_path)
{
    auto slash = default_path.rfind('/');
    if (slash == std::string_view::npos)
        return {"", std::string(default_path)};
    // "/notes.md" lives in the root folder, which is "/" and not "".
    auto folder = slash == 0 ? default_path.substr(0, 1) : default_path.substr(0, slash);
    return {std::string(folder), std::string(default_path.substr(slash + 1))};
}

std::string pattern_for_extension(std::string_view extension)
{
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        if (is_alpha(c)) {
            char low = lower(c);
            char up = static_cast<char>(low - ('a' - 'A'));
            pattern += '[';
            pattern += low;
            pattern += up;
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // Taken literally, not as a wildcard.
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

} // namespace velloran::platform
