#pragma once

#include "bridge/message.hpp"
#include "commands/environment.hpp"
#include "commands/recovery_journal.hpp"
#include "commands/settings_store.hpp"
#include "commands/watched_files.hpp"
#include "version.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velloran::bridge {

/// `list_vault_batches` answers the listing of `list_vault_files` as text:
/// one line per batch of at most this many entries, each line the JSON array
/// of the batch, every line ended by "\n"; an empty listing is empty text.
inline constexpr std::size_t vault_listing_batch = 1000;

/// The host's commands by name: decodes each call's arguments and runs the
/// command synchronously on the calling thread.
class CommandTable {
public:
    /// `watched` and `journal` are shared with the shell (file monitors, the
    /// exit); fresh ones are made when none are given.
    explicit CommandTable(commands::Environment env, std::shared_ptr<commands::WatchedFiles> watched = nullptr,
        std::shared_ptr<commands::RecoveryJournal> journal = nullptr);
    ~CommandTable();
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    /// Whether `name` is a command (exact, case-sensitive). Any thread.
    bool knows(std::string_view name) const;

    /// True only for `get_app_version`, which needs no task: the caller may
    /// answer it on the receiving thread. Any thread.
    bool answers_at_once(std::string_view name) const;

    /// Numbers calls in arrival order, so that overlapping `set_settings`
    /// calls keep the last record the page sent. Call it on the thread that
    /// receives calls, as each one arrives. Thread-safe.
    std::uint64_t stamp();

    /// Decodes the arguments and runs the command; the error is the exact
    /// text for the page. An unknown name gives not_found_text (message.hpp).
    /// Never throws. Any thread; blocks for the command's file work.
    result<json> run(std::string_view name, const json& args, std::uint64_t stamp) const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace velloran::bridge
