/*
 * Turns the page's shell messages into one ShellRequest alternative and supplies the pure helpers
 * the backends use around those requests. decode_shell_request wraps the internal decode. That
 * reads the "op" name, branches on it and pulls each argument through the bridge's argument
 * readers, so a bad argument yields the bridge's usual error text. The two payload builders turn
 * watcher changes into ordered JSON with paths forced to valid UTF-8. is_openable_url,
 * split_default_path and pattern_for_extension are independent string checks and transforms that
 * share no state.
 */
#include "platform/shell_request.hpp"

#include <algorithm>

#include "bridge/arguments.hpp"
#include "commands/disk_stamp.hpp"
#include "commands/unicode.hpp"

namespace velloran::platform {

namespace {

using bridge::json;

// "filters" may be absent, which gives an empty list. Each item needs a string "name" and an
// "extensions" array, and one bad item fails the whole request instead of being dropped.
result<std::vector<FileFilter>> decode_filters(std::string_view op, const json& args)
{
    std::vector<FileFilter> filters;
    for (const auto& item : VELLORAN_TRY(bridge::optional_array_arg(args, op, "filters"))) {
        FileFilter filter;
        filter.name = VELLORAN_TRY(bridge::string_arg(item, op, "name"));
        for (const auto& extension : VELLORAN_TRY(bridge::array_arg(item, op, "extensions"))) {
            // The array reader checks only that "extensions" is an array, so each element is
            // type-checked here, with the same wording the bridge uses for a mistyped argument.
            if (!extension.is_string())
                return commands::failure(
                    bridge::invalid_args_text(op, "extensions", bridge::type_mismatch(extension, "a string")));
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Every entry needs both a path and a stamp. The first bad entry returns a failure, so the caller
// never gets a partly filled set of files.
result<ShellRequest> decode_watch_files(std::string_view op, const json& args)
{
    WatchFilesRequest request;
    for (const auto& file : VELLORAN_TRY(bridge::array_arg(args, op, "files"))) {
        auto path = VELLORAN_TRY(bridge::string_arg(file, op, "path"));
        auto known = VELLORAN_TRY(bridge::stamp_arg(file, op, "stamp"));
        request.files.push_back({std::move(path), known});
    }
    return request;
}

// Only the characters after the first one: is_openable_url separately requires the first scheme
// character to be a letter.
bool is_scheme_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ASCII-only, so bytes of UTF-8 sequences pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Arguments are read with the op as the command name, so errors read "invalid args `url` for
// command `open_url`". Within each op the first failing argument decides the error, and an unknown
// op gets the bridge's not-found text.
result<ShellRequest> decode(std::string_view message)
{
    auto call = VELLORAN_TRY(bridge::decode_message(message, "op"));
    const std::string& op = call.command;
    const json& args = call.args;
    if (op == "open_dialog") {
        auto filters = VELLORAN_TRY(decode_filters(op, args));
        auto directory = VELLORAN_TRY(bridge::optional_bool_arg(args, op, "directory", false));
        auto multiple = VELLORAN_TRY(bridge::optional_bool_arg(args, op, "multiple", false));
        return OpenDialogRequest{std::move(filters), directory, multiple};
    }
    if (op == "save_dialog") {
        auto filters = VELLORAN_TRY(decode_filters(op, args));
        auto default_path = VELLORAN_TRY(bridge::optional_string_arg(args, op, "defaultPath"));
        return SaveDialogRequest{std::move(default_path), std::move(filters)};
    }
    if (op == "open_url")
        return OpenUrlRequest{VELLORAN_TRY(bridge::string_arg(args, op, "url"))};
    if (op == "open_local_file")
        return OpenLocalFileRequest{VELLORAN_TRY(bridge::string_arg(args, op, "path"))};
    if (op == "close_answer") {
        // "close" is required. A session is read only when the answer agrees to close.
        CloseAnswer answer{VELLORAN_TRY(bridge::bool_arg(args, op, "close")), std::nullopt};
        // Kept lenient: a record the next start cannot use is no record, and
        // must never keep the window from closing.
        if (auto session = args.find("session"); answer.close && session != args.end() && session->is_object())
            answer.session = commands::session_from_json(*session);
        return answer;
    }
    if (op == "watch_files")
        return decode_watch_files(op, args);
    if (op == "watch_vault") {
        auto root = VELLORAN_TRY(bridge::optional_string_arg(args, op, "root"));
        // An empty root is treated like no root, so the request stops watching instead of watching
        // a folder named "".
        return WatchVaultRequest{root.empty() ? std::nullopt : std::optional(std::move(root))};
    }
    if (op == "enable_spell_checking")
        return EnableSpellChecking{};
    if (op == "trash_conflict_copy")
        return TrashConflictCopy{VELLORAN_TRY(bridge::string_arg(args, op, "path"))};
    if (op == "clipboard_image")
        return ReadClipboardImage{};
    return commands::failure(bridge::not_found_text(op));
}

} // namespace

// Any std::exception thrown while decoding, such as from a JSON access, becomes the same "invalid
// message: " failure the bridge gives for unparsable text.
result<ShellRequest> decode_shell_request(std::string_view message)
{
    try {
        return decode(message);
    } catch (const std::exception& error) {
        // Decoded on the UI thread: nothing may escape from here.
        return commands::failure("invalid message: " + std::string(error.what()));
    }
}

// A missing file is always reported as "deleted" with a null stamp, even when the change carries a
// stamp. ordered_json keeps the keys in the order path, kind, stamp.
nlohmann::ordered_json file_changed_payload(const commands::WatchedFiles::Change& change)
{
    using ordered = nlohmann::ordered_json;
    const bool deleted = change.state == commands::DiskState::missing;
    return ordered{{"path", commands::to_valid_utf8(change.path)}, {"kind", deleted ? "deleted" : "changed"},
        {"stamp", change.stamp && !deleted ? commands::stamp_to_json(*change.stamp) : ordered(nullptr)}};
}

// Every added entry is reported with "isDir" false. The keys keep the order of a vault listing.
nlohmann::ordered_json vault_changed_payload(const std::string& root, const commands::VaultChanges& changes)
{
    using ordered = nlohmann::ordered_json;
    // JSON text must be UTF-8; as in the listing, a path that is not shows U+FFFD.
    ordered added = ordered::array();
    for (const auto& entry : changes.added)
        added.push_back(ordered{{"path", commands::to_valid_utf8(entry.path)}, {"name", entry.name}, {"isDir", false},
            {"size", entry.size}, {"modified", entry.modified_ms}});
    ordered removed = ordered::array();
    for (const auto& path : changes.removed)
        removed.push_back(commands::to_valid_utf8(path));
    return ordered{{"root", commands::to_valid_utf8(root)}, {"added", std::move(added)}, {"removed", std::move(removed)},
        {"rescanning", changes.rescanning}};
}

bool is_openable_url(std::string_view url)
{
    // Anything that is not a plain printable address (spaces, controls) is
    // refused rather than repaired: the page sends what its URL parser produced.
    if (url.empty() || std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    // The first colon ends the scheme. The scheme must be non-empty, start with a letter and
    // contain only scheme characters, or the address is refused.
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0]) ||
        !std::all_of(url.begin(), url.begin() + colon, is_scheme_char))
        return false;
    std::string scheme;
    std::ranges::transform(url.substr(0, colon), std::back_inserter(scheme), lower);
    auto rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
    // mailto and tel accept any remainder, which has already passed the printable check above.
    if (scheme == "mailto" || scheme == "tel")
        return true;
    return false;
}

// "/home/a/n.md" gives folder "/home/a" and name "n.md". "n.md" gives no folder and the whole text
// as name. "dir/" gives folder "dir" and an empty name.
SaveStart split_default_path(std::string_view default_path)
{
    auto slash = default_path.rfind('/');
    if (slash == std::string_view::npos)
        return {"", std::string(default_path)};
    // "/notes.md" lives in the root folder, which is "/" and not "".
    auto folder = slash == 0 ? default_path.substr(0, 1) : default_path.substr(0, slash);
    return {std::string(folder), std::string(default_path.substr(slash + 1))};
}

// Letters become bracket pairs, so "Md" gives "*.[mM][dD]". Digits and dots are copied as they
// are. An empty extension gives "*.", and "*" only counts as every file when it is the whole
// extension: "m*" gives "*.[mM][*]".
std::string pattern_for_extension(std::string_view extension)
{
    if (extension == "*")
        return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        if (is_alpha(c)) {
            char low = lower(c);
            // Both cases come from the lowered letter, so the input's case does not change the
            // pattern.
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
