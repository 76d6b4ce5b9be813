#include "app/instance_id.hpp"

#include <cstdio>

#include <xxhash.h>

#include "commands/data_dir.hpp"

namespace velloran::app {

std::string instance_id(std::string_view data_dir)
{
    // XXH3 keeps its value across releases, so a program updated while an
    // older one runs still finds that window.
    const auto hash = XXH3_64bits(data_dir.data(), data_dir.size());
    char element[24];
    // A bus name's element may not begin with a digit.
    std::snprintf(element, sizeof element, "d%016llx", static_cast<unsigned long long>(hash));
    return std::string(commands::application_id) + "." + element;
}

} // namespace velloran::app
