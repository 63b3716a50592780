// Every test of this program runs with XDG_STATE_HOME (on Windows LOCALAPPDATA, set in
// the wide environment that core reads there) in a temporary folder of its own,
// so that a write or a command line that finds the user's state folder by itself never
// keeps a journal in the real home. Tests that look at journals pass their own folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "support/test_files.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#endif

namespace itemsmith {
namespace {

class StateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
#ifdef _WIN32
    ::_wputenv_s(L"LOCALAPPDATA", WidePath(folder_->path).c_str());
#else
    ::setenv("XDG_STATE_HOME", folder_->path.c_str(), 1);
#endif
  }
  // gtest never deletes its environments, so the folder goes here.
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<TempFolder> folder_;
};

// Registered before main runs; gtest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const kStateHome =
    ::testing::AddGlobalTestEnvironment(new StateHome);

}  // namespace
}  // namespace itemsmith
