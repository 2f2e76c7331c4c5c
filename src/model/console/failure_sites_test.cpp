#include "console/failure_sites.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace lumavorn {
namespace {

// Two failures with one address would send a reader of the report to the
// wrong place.
TEST(FailureSites, EveryAddressNamesOnePlace) {
    std::set<std::pair<FailureModule, std::uint16_t>> seen;
    for (const FailureSite& where : kFailureSites) {
        EXPECT_TRUE(seen.emplace(where.module, where.site).second)
            << "address " << std::hex << static_cast<int>(where.module) << ":" << where.site << " ("
            << where.meaning << ") is given twice";
        EXPECT_FALSE(where.meaning.empty());
    }
}

TEST(FailureSites, RaisingOneReportsItsAddress) {
    try {
        raiseFatal("Overflow", site::BankRead);
        FAIL() << "raiseFatal returned";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, "Overflow");
        EXPECT_EQ(error.module, FailureModule::Bank);
        EXPECT_EQ(error.site, 0x0004);
    }
}

}  // namespace
}  // namespace lumavorn
