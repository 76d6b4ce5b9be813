#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "bridge/message.hpp"
#include "platform/shell.hpp"

namespace velloran::app {

/// The document a call opens or saves by the user's choice, which the desktop's
/// recent list gets once the call succeeds: the path of `read_document`
/// (unless `recent` is false, a reread the user did not ask for) and of
/// `save_document`. None for any other call. Any thread.
std::optional<std::string> recent_document_of(const bridge::Call& call);

/// Routes one `invoke` message from the page: answers a malformed message or
/// an unknown name at once, runs the commands the table answers at once on
/// the spot, and every other command on the shell's task pool. A message
/// longer than 256 KiB is decoded on the pool too, and answered from there
/// whatever it holds. A document
/// opened or saved goes to the shell's recent documents as it is answered. The call is
/// stamped here, in arrival order. Never throws. UI thread.
void route_invoke(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell,
                  std::string_view message, platform::Reply reply);

} // namespace velloran::app
