#pragma once

#include <string>
#include <string_view>

namespace velloran::app {

/// The name a running window is found by on the session bus: one per data
/// folder, so a second start for the same user and folder hands its files to
/// that window, while a start with another folder (a test's, a second
/// profile's) runs on its own. A valid D-Bus name and application id for any
/// folder text: the folder goes in as a hash. Any thread.
std::string instance_id(std::string_view data_dir);

} // namespace velloran::app
