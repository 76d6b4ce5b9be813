/*
 * Checks that local_image_path takes the percent-decoded path value from a query string, reading +
 * as a space. It gives nothing when the path key is missing or repeated, when an escape is cut
 * short or is not hexadecimal, or when decoding yields a NUL byte.
 */
#include <gtest/gtest.h>

#include "platform/local_image_route.hpp"

namespace velloran::testing {
namespace {

struct QueryCase {
    const char* query;
    std::optional<std::string> path;
};

class LocalImageQueries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(LocalImageQueries, GiveTheDecodedPathOrNothing)
{
    EXPECT_EQ(platform::local_image_path(GetParam().query), GetParam().path) << GetParam().query;
}

INSTANTIATE_TEST_SUITE_P(Queries, LocalImageQueries,
    ::testing::Values(QueryCase{"path=%2Fhome%2Fme%2Fpic.png", "/home/me/pic.png"},
        QueryCase{"v=3&path=/a%20b/%C3%A9t%C3%A9.png", "/a b/\xC3\xA9t\xC3\xA9.png"},
        QueryCase{"path=/a+b.png", "/a b.png"}, QueryCase{"path=/x/%25.png", "/x/%.png"},
        QueryCase{"", std::nullopt}, QueryCase{"paths=/a.png", std::nullopt},
        QueryCase{"path=/a.png&path=/b.png", std::nullopt}, QueryCase{"path=/a%2", std::nullopt},
        QueryCase{"path=/a%zz.png", std::nullopt}, QueryCase{"path=/a.png%00.txt", std::nullopt}));

} // namespace
} // namespace velloran::testing
