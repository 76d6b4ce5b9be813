#pragma once

// GIO file monitors for the files of the open tabs. Internal to platform/gtk.

#include <functional>
#include <memory>
#include <vector>

#include "commands/watched_files.hpp"

namespace velloran::platform::gtk {

/// One GFileMonitor per watched file; a rename onto the file counts, since
/// editors and sync tools save that way. What a monitor sees is checked off
/// the UI thread against the version the page knows, and only real outside
/// changes reach `report`. UI thread only.
class FileWatcher {
public:
    using Report = std::function<void(const commands::WatchedFiles::Change&)>;

    FileWatcher(std::shared_ptr<commands::WatchedFiles> files, Report report);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    /// Makes `files` the watched set: monitors for new paths, none left for
    /// dropped ones, and a check at once where the page's version is new.
    void watch(const std::vector<commands::WatchedFiles::File>& files);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace velloran::platform::gtk
