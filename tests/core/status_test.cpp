/*
 * Checks that Status and Result carry a code and a message: an errno status compares equal to its
 * std::errc, and a tool error compares equal to its own enumerator in a category named itemsmith.
 */
#include "platform/status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace itemsmith {
namespace {

TEST(Status, OkFailAndResultCarryCodeAndMessage) {
  EXPECT_TRUE(Status::Ok().ok());

  const Status system = Status::FromErrno(ENOSPC, "a.yml");
  EXPECT_FALSE(system.ok());
  EXPECT_EQ(system.code(), std::errc::no_space_on_device);
  EXPECT_EQ(system.message(), "a.yml");

  const Status refused = Status::Fail(ToolError::kDuplicate, "Id 501");
  EXPECT_EQ(refused.code(), ToolError::kDuplicate);
  EXPECT_NE(refused.code(), std::errc::no_space_on_device);
  EXPECT_EQ(refused.code().category().name(), std::string("itemsmith"));

  Result<int> value = 7;
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(value.value, 7);
  // A failing Status converts to a Result<int> that keeps its message.
  Result<int> failed = refused;
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.status.message(), "Id 501");
}

}  // namespace
}  // namespace itemsmith
