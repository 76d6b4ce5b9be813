#pragma once

// Keeps the vault listing true while other programs change the folder: one
// inotify watch per folder, read on a thread of its own, bursts settled into
// one batch of added and removed files. When the system runs out of watches
// the whole vault is rescanned now and then instead.

#include "commands/result.hpp"
#include "commands/vault.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::commands {

/// What changed in the listing since the last batch. A file whose size
/// changed comes again among `added`, replacing the entry listed before.
struct VaultChanges {
    std::vector<VaultEntry> added;
    std::vector<std::string> removed;
    /// The watches ran out: changes come from periodic rescans, seconds late.
    bool rescanning = false;
};

struct VaultWatchOptions {
    /// At most this many folders are watched; more means rescanning. The
    /// system's own limit (ENOSPC) does the same.
    std::size_t watch_budget = SIZE_MAX;
    /// Events are gathered this long after the first of a burst.
    std::chrono::milliseconds settle{150};
    /// How often the vault is read again once rescanning.
    std::chrono::milliseconds rescan_every{5000};
    /// Called once on the watcher's thread when the first watches are set (or
    /// rescanning has begun): from then on no change is missed.
    std::function<void()> on_ready;
};

class VaultWatcher {
public:
    /// Called on the watcher's own thread with each non-empty batch, and once
    /// when rescanning begins; must not throw (a throw is swallowed).
    using Report = std::function<void(VaultChanges)>;

    /// Starts watching `root` (the walk's rules: depth limit, skipped names,
    /// Markdown files only). The first watches are set off the caller's
    /// thread: changes made before options.on_ready may be missed, so list
    /// the vault after it. Fails with the OS error text when inotify or the
    /// thread cannot be had. Any thread.
    static result<std::unique_ptr<VaultWatcher>> start(std::string root, Report report, VaultWatchOptions options = {});

    /// Stops the thread and releases every watch; no report runs after it
    /// returns. Any thread but the watcher's own (that is, not from a report).
    ~VaultWatcher();
    VaultWatcher(const VaultWatcher&) = delete;
    VaultWatcher& operator=(const VaultWatcher&) = delete;

    struct Impl;

private:
    explicit VaultWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace velloran::commands
