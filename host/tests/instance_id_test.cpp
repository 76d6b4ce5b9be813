/*
 * Checks that instance_id maps each data folder path to a valid bus name with the product prefix.
 * The cases include empty, trailing-slash, non-UTF-8 and very long paths. The same folder must
 * give the same name each time, and different folders must give different names.
 */
#include "app/instance_id.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

using velloran::app::instance_id;

// The rules of a D-Bus well-known name, which GApplication ids follow.
bool is_bus_name(const std::string& name)
{
    // Each element holds one or more of these characters and may not start with a digit, so an
    // empty element between two dots fails the match.
    static const std::regex element("[A-Za-z_-][A-Za-z0-9_-]*");
    if (name.empty() || name.size() > 255)
        return false;
    std::size_t start = 0, elements = 0;
    for (;;) {
        auto dot = name.find('.', start);
        auto part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!std::regex_match(part, element))
            return false;
        ++elements;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // One element is not enough, so "a" fails while "a.b" passes.
    return elements >= 2;
}

TEST(InstanceId, IsOneValidBusNamePerDataFolder)
{
    // The embedded NUL needs the explicit length 7, and the trailing-slash twin must still get an
    // id of its own.
    const std::string folders[] = {"/home/ann/.local/share/com.velloran.pro", "/tmp/velloran-e2e-Xy12/data/com.velloran.pro",
        "/home/ann/.local/share/com.velloran.pro/", "", std::string("/m\xff\0dia", 7), "/h\xc3\xa9/" + std::string(400, 'x')};
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        const auto id = instance_id(folder);
        EXPECT_TRUE(is_bus_name(id)) << id;
        EXPECT_TRUE(id.starts_with("com.velloran.pro.")) << id;
        EXPECT_EQ(instance_id(folder), id) << "the same folder, another start";
        EXPECT_TRUE(seen.insert(id).second) << "two folders share " << id;
    }
}

} // namespace
