#pragma once

// What the page asks of the shell itself (dialogs, the URL opener, the answer
// to a close request), decoded from its message without any toolkit, so that
// every backend reads the same requests and the rules can be tested alone.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/result.hpp"
#include "commands/session_store.hpp"
#include "commands/vault_watcher.hpp"
#include "commands/watched_files.hpp"

namespace velloran::platform {

using commands::result;

/// A named group of file extensions for a file dialog; "*" stands for every file.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenDialogRequest {
    std::vector<FileFilter> filters;
    bool directory = false;
    bool multiple = false;
};

struct SaveDialogRequest {
    std::string default_path;
    std::vector<FileFilter> filters;
};

struct OpenUrlRequest {
    std::string url;
};

/// A file or folder a document links to, for the system's default program.
struct OpenLocalFileRequest {
    std::string path;
};

struct CloseAnswer {
    bool close = false;
    /// The tabs to open again on the next start, sent with an agreed close;
    /// none when the page sent none.
    std::optional<commands::Session> session;
};

/// The files of the open tabs, each with the version the page knows; replaces
/// the set watched before.
struct WatchFilesRequest {
    std::vector<commands::WatchedFiles::File> files;
};

/// The host-to-page event of an outside change to a watched file.
inline constexpr std::string_view file_changed_event = "file://changed";

/// Its payload: {"path", "kind": "changed" | "deleted", "stamp": the version
/// now on disk, or null when deleted}. Any thread.
nlohmann::ordered_json file_changed_payload(const commands::WatchedFiles::Change& change);

/// The vault folder whose changes the sidebar follows; none when the vault
/// closed. Replaces the folder watched before. Answered once the watches are
/// set, so a listing read after the answer misses nothing.
struct WatchVaultRequest {
    std::optional<std::string> root;
};

/// The host-to-page event of files added to or removed from the watched vault.
inline constexpr std::string_view vault_changed_event = "vault://changed";

/// Its payload: {"root", "added": entries as list_vault_files gives them,
/// "removed": paths, "rescanning": whether changes now come from periodic
/// rescans}. Any thread.
nlohmann::ordered_json vault_changed_payload(const std::string& root, const commands::VaultChanges& changes);

/// The page wants misspellings underlined; asked only once spell checking is
/// switched on, because loading the dictionaries costs the UI thread a moment.
struct EnableSpellChecking {};

/// A conflict copy the user is done with goes to the desktop's trash, never unlinked.
struct TrashConflictCopy {
    std::string path;
};

/// The picture on the system clipboard, as base64 PNG (null when there is
/// none): WebKitGTK's paste event hands the page no picture data.
struct ReadClipboardImage {};

using ShellRequest = std::variant<OpenDialogRequest, SaveDialogRequest, OpenUrlRequest, OpenLocalFileRequest, CloseAnswer,
    EnableSpellChecking, WatchFilesRequest, TrashConflictCopy, ReadClipboardImage, WatchVaultRequest>;

/// Decodes the page's `{"op", "args"}` text; the error is the text the page
/// receives, worded as the bridge words a command's ("invalid args `url` for
/// command `open_url`: …", "Command X not found"). Never throws. Any thread.
result<ShellRequest> decode_shell_request(std::string_view message);

/// The refusal the page receives for an address the opener does not hand on.
inline constexpr std::string_view refused_url_text = "refused to open URL";

/// True for the only addresses that may leave the application: http and https
/// (with an authority), mailto and tel. Scheme letters match in any case, as
/// the URL parser would read them. Any thread.
bool is_openable_url(std::string_view url);

/// How a save dialog starts from its default path: the folder part (empty when
/// there is none) and the name proposed in that folder.
struct SaveStart {
    std::string folder;
    std::string name;
};

/// Splits a default path at its last '/'. Any thread.
SaveStart split_default_path(std::string_view default_path);

/// A file-name pattern matching `extension` in any letter case ("md" gives
/// "*.[mM][dD]"); "*" gives "*", every file. Any thread.
std::string pattern_for_extension(std::string_view extension);

} // namespace velloran::platform
