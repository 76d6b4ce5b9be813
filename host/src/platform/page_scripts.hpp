#pragma once

// Scripts the host adds to every page load, before the page's own code.
// Their sources live in scripts/*.js and are compiled in at build time.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velloran::platform {
class PageKey;
}

namespace velloran::platform::scripts {

/// Defines window.__velloranHost (invoke, shell, listen), which puts `key`
/// in front of every message; the first script, top frame only. Any thread.
std::string bridge(const PageKey& key);

/// Defines window.__velloranEvents (listen, held, dispatch); needs the
/// bridge. `held` names the events the host will send once the page listens.
/// Any thread.
std::string events(const std::vector<std::string>& held);

/// Defines window.__velloranStartup ({settings, session}), what the page
/// starts with: `settings` is the stored record, or null when there is none
/// the host could read; `session` the last session's record, or null. Each
/// travels as JSON text, ASCII only, so no character of a record can change
/// the script's meaning. Any thread.
std::string startup(const nlohmann::ordered_json& settings,
    const nlohmann::ordered_json& session = nlohmann::ordered_json());

/// Sends web and mail links to the URL opener. Any thread.
std::string_view link_opener();

/// Benchmarks only: reports once the page's own scripts have run. Any thread.
std::string_view first_script_probe();

/// Name of the message handler the events script announces new listeners to.
inline constexpr const char* listen_handler = "velloranListen";

/// Name of the message handler the probe posts to.
inline constexpr const char* first_script_handler = "velloranFirstScript";

} // namespace velloran::platform::scripts
