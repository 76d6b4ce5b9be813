#include "platform/page_scripts.hpp"

#include "platform/page_key.hpp"
#include "platform/shell.hpp"
#include "page_scripts_data.hpp" // generated from scripts/*.js

namespace velloran::platform {

namespace scripts {
std::string bridge(const PageKey& key)
{
    constexpr std::string_view placeholder = "__VELLORAN_PAGE_KEY__";
    std::string source = detail::bridge_js;
    auto at = source.find(placeholder);
    if (at != std::string::npos)
        source.replace(at, placeholder.size(), key.text());
    return source;
}

std::string events(const std::vector<std::string>& held)
{
    constexpr std::string_view placeholder = "__VELLORAN_HELD_EVENTS__";
    std::string source = detail::events_js;
    auto at = source.find(placeholder);
    if (at != std::string::npos)
        source.replace(at, placeholder.size(), json(held).dump(-1, ' ', true, json::error_handler_t::replace));
    return source;
}
std::string_view link_opener() { return detail::link_opener_js; }
std::string_view first_script_probe() { return detail::first_script_probe_js; }
} // namespace scripts

std::string event_dispatch_script(std::string_view event, const json& payload)
{
    // JSON is valid script text for these values; ASCII-only output keeps
    // U+2028 and friends, and any damaged text, from changing its meaning.
    auto encode = [](const json& value) { return value.dump(-1, ' ', true, json::error_handler_t::replace); };
    return "window.__velloranEvents && window.__velloranEvents.dispatch(" + encode(json(std::string(event))) + ", " +
           encode(payload) + ");";
}

} // namespace velloran::platform
