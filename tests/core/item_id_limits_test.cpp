// The identifiers the server loads without running out of memory, and the notice for
// those that cost it much.

#include <gtest/gtest.h>

#include <string>

#include "entries/item_format.h"
#include "entries/item_id_rule.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

TEST(ItemIdLimits, IdentifiersTheServerCannotAllocateForAreRefused) {
  struct Case {
    const char* id;
    const char* said;  // part of the refusal (UTF-8); nullptr: accepted
  };
  const Case cases[] = {
      {"1073741823", nullptr},
      {"1073741824", "一次申请 34.4 GB"},
      {"2147483647", "一次申请 68.7 GB，峰值约 103.1 GB"},
      {"4294967295", "std::bad_alloc"},
  };
  for (const Case& c : cases) {
    const Status status = CheckItemId(c.id, {});
    if (c.said == nullptr) {
      EXPECT_TRUE(status.ok()) << c.id;
      continue;
    }
    const std::string message = status.message();
    EXPECT_EQ(status.code(), make_error_code(ToolError::kInvalidInput)) << message;
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
    EXPECT_NE(message.find("src/common/database.hpp"), std::string::npos) << message;
    EXPECT_NE(message.find("请在道具ID框中填写 1 到 1073741823 之间"), std::string::npos)
        << message;
  }
}

TEST(ItemIdLimits, MemoryNoticeFromTenMillionOn) {
  struct Case {
    const char* id;
    const char* said;  // part of the notice (UTF-8); nullptr: no notice
  };
  const Case cases[] = {
      {"9999999", nullptr},
      {"10000000", "峰值约 480 MB，载入后一直占用约 160 MB"},
      {"100000000", "一次申请 3.2 GB，峰值约 4.8 GB，载入后一直占用约 1.6 GB"},
      {"abc", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::string notice = ItemIdMemoryNotice(c.id);
    if (c.said == nullptr) {
      EXPECT_TRUE(notice.empty()) << c.id << ": " << notice;
    } else {
      EXPECT_NE(notice.find(c.said), std::string::npos) << notice;
    }
  }
}

// An identifier outside the range: the refusal says what the server would read.
TEST(ItemIdLimits, RefusalsSayWhatTheServerReads) {
  const struct {
    const char* id;
    const char* said;  // UTF-8
  } cases[] = {
      {"4294967297", "服务器按 32 位读取，超出的部分回绕，读作 1，会把它当作道具 1 载入"},
      {"4294967296", "读作 0（没有道具），不会载入它"},
      {"00000000007", "服务器读作 7，会把它当作道具 7 载入"},
      {" 7", "服务器读作 7"},
      {"-1", "服务器读不出，不会载入这个物品"},
      {"1 #c", "会读成别的值，或读不了整个文件"},
  };
  for (const auto& c : cases) {
    const std::string message = CheckItemId(c.id, {}).message();
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace itemsmith
