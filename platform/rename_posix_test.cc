// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>

#include "rename.h"

namespace {

// Which errors each call's fallback takes for a feature the system lacks,
// and which for a refusal of the rename at hand, which is reported as it is.
TEST(NotSupportedHereTest, TellsALackingFeatureFromARefusal) {
  struct Row {
    int error;
    Feature feature;
    bool lacking;
  };
  const Row rows[] = {
      {ENOSYS, Feature::kNoReplaceFlag, true},
      {EINVAL, Feature::kNoReplaceFlag, true},
      {ENOTTY, Feature::kNoReplaceFlag, true},
      {EPERM, Feature::kNoReplaceFlag, false},
      {EOPNOTSUPP, Feature::kNoReplaceFlag, false},
      {EEXIST, Feature::kNoReplaceFlag, false},
      {ENOSYS, Feature::kHardLink, true},
      {EPERM, Feature::kHardLink, true},
      {EOPNOTSUPP, Feature::kHardLink, true},
      {EINVAL, Feature::kHardLink, false},
      {ENOTTY, Feature::kHardLink, false},
      {EMLINK, Feature::kHardLink, false},
      {ENOSYS, Feature::kAllocation, true},
      {EOPNOTSUPP, Feature::kAllocation, true},
      {ENOSPC, Feature::kAllocation, false},
      {EINVAL, Feature::kAllocation, false},
      {0, Feature::kHardLink, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(NotSupportedHere(row.error, row.feature), row.lacking)
        << "error " << row.error << ", feature " << static_cast<int>(row.feature);
}

}  // namespace
