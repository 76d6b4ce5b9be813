#include "platform/page_scripts.hpp"

#include "platform/page_key.hpp"
#include "platform/shell.hpp"
#include "page_scripts_data.hpp" // generated from scripts/*.js

namespace velloran::platform {

namespace {
// JSON is valid script text for these values; ASCII-only output keeps
// U+2028 and friends, and any damaged text, from changing its meaning.
std::string script_json(const json& value) { return value.dump(-1, ' ', true, json::error_handler_t::replace); }

std::string with_placeholder(std::string source, std::string_view placeholder, std::string_view text)
{
    auto at = source.find(placeholder);
    if (at != std::string::npos)
        source.replace(at, placeholder.size(), text);
    return source;
}
} // namespace

namespace scripts {
std::string bridge(const PageKey& key)
{
    return with_placeholder(detail::bridge_js, "__VELLORAN_PAGE_KEY__", key.text());
}

std::string events(const std::vector<std::string>& held)
{
    return with_placeholder(detail::events_js, "__VELLORAN_HELD_EVENTS__", script_json(json(held)));
}

std::string startup(const json& settings, const json& session)
{
    // Each record's JSON text, written as a string for the script to parse.
    auto source = with_placeholder(detail::startup_js, "__VELLORAN_STARTUP_SETTINGS__",
        script_json(json(script_json(settings))));
    return with_placeholder(std::move(source), "__VELLORAN_STARTUP_SESSION__", script_json(json(script_json(session))));
}
std::string_view link_opener() { return detail::link_opener_js; }
std::string_view first_script_probe() { return detail::first_script_probe_js; }
} // namespace scripts

std::string event_dispatch_script(std::string_view event, const json& payload)
{
    return "window.__velloranEvents && window.__velloranEvents.dispatch(" + script_json(json(std::string(event))) +
           ", " + script_json(payload) + ");";
}

} // namespace velloran::platform
