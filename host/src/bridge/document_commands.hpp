#pragma once

// The commands behind crash recovery and outside changes: documents read and
// saved with the version of the file they saw, and the journal of unsaved text.

#include "bridge/message.hpp"
#include "commands/environment.hpp"
#include "commands/recovery_journal.hpp"
#include "commands/watched_files.hpp"

#include <string_view>

namespace velloran::bridge {

/// What these commands share for the whole run.
struct DocumentServices {
    commands::Environment env;
    commands::WatchedFiles& watched;
    commands::RecoveryJournal& journal;
    /// Off only for measurements (VELLORAN_NO_RECOVERY=1): nothing is recovered
    /// and the page keeps no journal.
    bool journaling = true;
};

// Each decodes the arguments of command `name` and runs it. Any thread (blocking).
result<json> read_document(const DocumentServices& services, std::string_view name, const json& args);
result<json> save_document(const DocumentServices& services, std::string_view name, const json& args);
result<json> journal_write(const DocumentServices& services, std::string_view name, const json& args);
result<json> journal_remove(const DocumentServices& services, std::string_view name, const json& args);
result<json> recover_documents(const DocumentServices& services, std::string_view name, const json& args);
result<json> history_list(const DocumentServices& services, std::string_view name, const json& args);
result<json> history_read(const DocumentServices& services, std::string_view name, const json& args);
result<json> history_snapshot(const DocumentServices& services, std::string_view name, const json& args);

} // namespace velloran::bridge
