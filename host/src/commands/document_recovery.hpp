#pragma once

#include "commands/disk_stamp.hpp"
#include "commands/recovery_journal.hpp"
#include "commands/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velloran::commands {

/// How a recovered tab's file stands now against the version the tab knew.
enum class RecoveredFile { same, changed, missing, unreadable };

struct RecoveredDocument {
    std::string key;
    JournalEntry entry;
    /// Titled entries only.
    std::optional<RecoveredFile> file;
    /// The file's text now, when it could be read.
    std::optional<StampedText> on_disk;
};

struct Recovery {
    std::vector<RecoveredDocument> documents;
    /// File names of journal entries that could not be read.
    std::vector<std::string> unreadable;
};

/// `recover_documents`: adopts what instances that ended without cleaning up
/// left behind, and reads each titled document's file as it is now, so the
/// page can show what changed meanwhile. Any thread (blocking).
result<Recovery> recover_documents(RecoveryJournal& journal);

} // namespace velloran::commands
