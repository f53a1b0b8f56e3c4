// The helpers the operations share, on their own.
#include <gtest/gtest.h>

#include "ProgressPercent.h"
#include "app/OperationHelpers.h"

namespace {

TEST(SetProgressPercent, GivesTheWholePercentOfEntryIOfN) {
    for (const progress::PercentCase& c : progress::kPercentCases) {
        SCOPED_TRACE(testing::Message() << c.i << " of " << c.n);
        EXPECT_EQ(zerl::SetProgressPercent(c.i, c.n), c.percent);
    }
}

}  // namespace
