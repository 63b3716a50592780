/*
 * Defines the error category for ToolError codes, giving each enumerator a short message. Every
 * ToolError code refers to the one static instance, and std::error_code compares categories by
 * identity.
 */
#include "platform/status.h"

namespace itemsmith {
namespace {

class ToolErrorCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "itemsmith"; }
  std::string message(int value) const override {
    switch (static_cast<ToolError>(value)) {
      case ToolError::kInvalidInput:
        return "invalid input";
      case ToolError::kInvalidEntry:
        return "entry would not load";
      case ToolError::kBadTargetFile:
        return "target file would be damaged";
      case ToolError::kDuplicate:
        return "already taken";
      case ToolError::kTooLarge:
        return "too large";
      case ToolError::kNotFound:
        return "not found";
      case ToolError::kChangedSince:
        return "changed since written";
      case ToolError::kCancelled:
        return "cancelled";
    }
    // Reached by any value that matches no enumerator, such as 0.
    return "unknown error";
  }
};

}  // namespace

const std::error_category& ToolErrorCategory() {
  // A function-local static, built once on first use; C++11 makes that initialisation thread-safe.
  static const ToolErrorCategoryImpl category;
  return category;
}

}  // namespace itemsmith
