#pragma once

// The one error type for operations that can fail: a Status returned by value. It is
// ok, or it carries a code for programs and a message for people. System failures use
// std::generic_category() (errno values); the tool's own refusals use
// ToolErrorCategory(). No exception crosses a folder's boundary: a function that
// can throw internally catches and answers a Status.
//
// Messages are UTF-8 (Utf8Text), whatever they quote: literals go in as written, a path
// as the file system's bytes, and code-page parts (an item name, a value from the form,
// file content through QuoteFileText) are converted with CodePageToUtf8 where they are
// put into the message, once.

#include <string>
#include <system_error>
#include <utility>

#include "platform/text_types.h"

namespace itemsmith {

// The tool's own reasons for refusing work that the system would have allowed.
enum class ToolError {
  kInvalidInput = 1,  // a value or a file's content the tool cannot use
  kInvalidEntry,      // a built entry that its consumer could not load
  kBadTargetFile,     // a target file that an append would damage
  kDuplicate,         // an identifier or name that is already taken
  kTooLarge,          // over a size or time bound
  kNotFound,          // nothing there to act on
  kChangedSince,      // a file changed by someone else since the tool wrote it
  kCancelled,         // stopped on request, nothing left behind
};

const std::error_category& ToolErrorCategory();
inline std::error_code make_error_code(ToolError e) {
  return {static_cast<int>(e), ToolErrorCategory()};
}

class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  Status(std::error_code code, Utf8Text message) : code_(code), message_(std::move(message)) {}

  static Status Ok() { return {}; }
  // A system failure from an errno value.
  static Status FromErrno(int errorNumber, Utf8Text message) {
    return {std::error_code(errorNumber, std::generic_category()), std::move(message)};
  }
  static Status Fail(ToolError error, Utf8Text message) {
    return {make_error_code(error), std::move(message)};
  }

  bool ok() const { return !code_; }
  explicit operator bool() const { return ok(); }
  const std::error_code& code() const { return code_; }
  // What failed, where and what to do, in UTF-8; may be empty when the
  // caller composes the message from code().
  const Utf8Text& message() const { return message_; }

 private:
  std::error_code code_;
  Utf8Text message_;
};

// A value or the reason there is none.
template <class T>
struct [[nodiscard]] Result {
  T value{};
  Status status;

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // NOLINT: a value converts to a success
  Result(Status s) : status(std::move(s)) {}
  bool ok() const { return status.ok(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace itemsmith

namespace std {
template <>
struct is_error_code_enum<itemsmith::ToolError> : true_type {};
}  // namespace std
