/*
 * The app folder follows the scoped test home, and its text form ends in a slash.
 */
#include "platform/AppFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(AppFolder, FollowsTrelvanoHome) {
  testsupport::ScopedAppHome home;
  EXPECT_EQ(platform::AppFolder(), home.path());
  EXPECT_EQ(platform::AppFolderText(), home.path().string() + "/");
}
