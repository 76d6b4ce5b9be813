#pragma once

#include <memory>
#include <string_view>

#include "bridge/command_table.hpp"
#include "platform/shell.hpp"

namespace velloran::app {

/// Routes one `invoke` message from the page: answers a malformed message or
/// an unknown name at once, runs the commands the table answers at once on
/// the spot, and every other command on the shell's task pool. The call is
/// stamped here, in arrival order. Never throws. UI thread.
void route_invoke(const std::shared_ptr<bridge::CommandTable>& table, platform::Shell& shell,
                  std::string_view message, platform::Reply reply);

} // namespace velloran::app
