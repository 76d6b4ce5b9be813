#pragma once

// Drives the vault watcher for the page. Internal to platform/gtk.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell.hpp"

namespace velloran::platform::gtk {

/// Follows one vault folder at a time and hands its batches of changes to
/// `emit` on the UI thread, as the payload of vault_changed_event. UI thread
/// only.
class VaultWatch {
public:
    using Emit = std::function<void(const json& payload)>;

    explicit VaultWatch(Emit emit);
    ~VaultWatch();
    VaultWatch(const VaultWatch&) = delete;
    VaultWatch& operator=(const VaultWatch&) = delete;

    /// Watches `root` instead of the folder watched before, or nothing when
    /// none. `reply` is answered once the new watches are set (null), or
    /// with the OS error when watching cannot start; a call that replaces
    /// one still setting up answers the earlier one at once.
    void follow(std::optional<std::string> root, Reply reply);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace velloran::platform::gtk
