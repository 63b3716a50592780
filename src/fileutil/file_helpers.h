#pragma once

// Existence checks and the creation of missing folders and empty files. Paths are the
// file system's bytes (NativePath) with "/" separators, used as given.

#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// True when an entry with exactly this name exists and is not a folder.
bool FileExists(NativePathView path);

// True when the path names an existing folder.
bool IsFolder(NativePathView path);

// `path` itself when it names a folder; else the text up to and including the last
// "/"; empty when there is none.
std::string FolderOf(NativePathView path);

// Creates every missing level of `folder`; failures are ignored.
void CreateFolders(NativePathView folder);

// What EnsureFile answers when the file is there; callers compare against this
// constant. The system's EPERM is also 1, so EnsureFile reports it as EACCES: a
// refusal must never read as success.
inline constexpr int kFileReady = 1;

// Creates the folders of `path` and a new file of `size` bytes. Returns kFileReady on
// success, else the system's error number. A file that already exists is left alone
// (the result is then kFileReady): nothing is ever truncated. A folder in its place gives EISDIR.
// When the file was created but could not be given its size, it is removed again.
int EnsureFile(NativePathView path, long long size);

// The reason for an error number as the tool shows it (`ErrorReasonText`): in Chinese
// for the common reasons, the C library's text for the others; in UTF-8.
Utf8Text ErrorText(int errorNumber);

// A failure with the system's error number and its text as the message.
Status SystemFailure(int errorNumber);

}  // namespace itemsmith
