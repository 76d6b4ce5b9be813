#pragma once

// The page's address for a picture on the user's disk, read without any
// toolkit so the rules can be tested alone. The page asks for
// "/local-image?path=<the absolute path, percent-encoded>"; what is served
// there is decided by commands/local_image.hpp (pictures only).

#include <optional>
#include <string>
#include <string_view>

namespace velloran::platform {

/// The route's path on the page's own origin.
inline constexpr std::string_view local_image_route = "/local-image";

/// The policy a served picture carries: an SVG opened by itself runs nothing
/// and loads nothing.
inline constexpr std::string_view local_image_security_policy = "default-src 'none'; style-src 'unsafe-inline'; sandbox";

/// The decoded `path` parameter of the route's query (without the "?");
/// nullopt when it is missing, given twice or not well encoded. Any thread.
std::optional<std::string> local_image_path(std::string_view query);

} // namespace velloran::platform
