#pragma once

#include "commands/disk_stamp.hpp"
#include "commands/environment.hpp"
#include "commands/result.hpp"
#include "commands/system.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::commands {

/// Under the data directory: one folder per running instance.
inline constexpr std::string_view recovery_folder_name = "recovery";

/// What a tab's journal entry keeps: its text and where it came from.
struct JournalEntry {
    std::optional<std::string> path;
    std::string content;
    /// The file's version the tab last read or wrote.
    std::optional<DiskStamp> stamp;
};

struct AdoptedEntry {
    std::string key;
    JournalEntry entry;
};

struct Adoption {
    /// In the order the instances started, then their tabs' keys.
    std::vector<AdoptedEntry> entries;
    /// File names of entries that could not be read; they stay where they are.
    std::vector<std::string> unreadable;
};

/// The unsaved text of this instance's tabs, kept so that a crash loses
/// nothing. The instance's folder (recovery/NAME) is created on first need
/// and held with flock(2) on its ".lock" for the object's whole life; entries
/// are written atomically, one file per key. An instance that ends without
/// discard() (a crash, a kill) leaves its folder with a free lock for the
/// next start to adopt. Every file is reached through the folders'
/// descriptors without following links, and only regular files are read, so
/// nothing planted in the folders reaches outside them. All members are
/// thread-safe; calls are serialised.
class RecoveryJournal {
public:
    explicit RecoveryJournal(Environment env);
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    /// Replaces the entry `key`. Calls of one key may arrive out of order:
    /// one whose `seq` is not above the last seen for that key changes
    /// nothing. The error is the OS error text, or invalid_journal_key_text.
    result<> write(std::string_view key, std::uint64_t seq, const JournalEntry& entry);

    /// Removes the entry `key` (none is fine), with the same ordering rule.
    result<> remove(std::string_view key, std::uint64_t seq);

    /// Takes over the folders whose lock is free: each readable entry moves
    /// into this instance's folder (under its key, made unique) and is
    /// returned; an unreadable one, or anything but a regular file, is named
    /// and left in place. A folder left empty is removed. An entry that
    /// cannot be moved (a full disk) is returned all the same and its folder's
    /// lock kept until the entry is written anew or removed under its key, or
    /// this instance ends: no two instances are ever handed the same entry.
    result<Adoption> adopt();

    /// Removes this instance's folder and what it adopted; later writes
    /// change nothing. For a normal exit the user agreed to.
    void discard();

    /// This instance's folder, once made (tests).
    std::optional<std::string> folder() const;

private:
    /// An ended instance's folder whose entries were handed out but not moved.
    struct HeldFolder {
        std::string name;
        OwnedFd folder;
        OwnedFd lock;
        /// Key handed out -> its file, still in this folder.
        std::map<std::string, std::string, std::less<>> entries;
    };

    result<int> root(bool create);
    result<int> own_folder();
    bool is_stale(std::string_view key, std::uint64_t seq);
    std::string unique_key(std::string_view wanted);
    void drop_held(std::string_view key);

    Environment m_env;
    mutable std::mutex m_mutex; // guards every member below and serialises file work
    std::string m_recovery_path;
    OwnedFd m_root; ///< the recovery folder
    OwnedFd m_folder; ///< this instance's folder, once made
    std::string m_folder_name;
    OwnedFd m_lock; ///< holds the folder's flock while this instance lives
    std::vector<HeldFolder> m_held;
    bool m_discarded = false;
    std::map<std::string, std::uint64_t, std::less<>> m_last_seq;
};

inline constexpr std::string_view invalid_journal_key_text = "invalid journal key";

/// Keys name files: letters, digits, '-', '_' and '.', not first, at most 128.
bool is_journal_key(std::string_view key);

/// The bytes of an entry file, and back (nullopt for anything malformed).
std::string journal_entry_text(const JournalEntry& entry);
std::optional<JournalEntry> parse_journal_entry(std::string_view text);

} // namespace velloran::commands
