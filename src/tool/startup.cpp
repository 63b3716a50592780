/*
 * Builds the start-up answer as values. The interrupted-write recovery runs first, and its notice,
 * when not empty, is the first one. Each empty path box then gets the program folder's default
 * file, and that file is created empty when missing. Notices keep the order they arose in, so a
 * recovery notice comes before any file-creation failure.
 */
#include "tool/startup.h"

#include <string>

#include "config/configuration.h"
#include "entries/journal_recovery.h"
#include "fileutil/file_helpers.h"
#include "platform/profile_file.h"

namespace itemsmith {
namespace {

// An empty path box gets the default path, and that file is created when missing. A
// path already in the box is left alone and never created.
void PrepareDefaultFile(const FormValues& values, PathField box, NativePathView folder,
                        std::string_view fileName, Startup& startup) {
  // `box` points to a member of FormValues. When that box already holds a path, it gets no update
  // and no file is created.
  if (!(values.*box).empty()) return;
  std::string path = std::string(folder) + "/" + std::string(fileName);
  startup.updates.paths.emplace_back(box, path);
  if (FileExists(path)) return;
  // Any result other than kFileReady becomes a notice naming the path. The default path still goes
  // into the box.
  const int result = EnsureFile(path, 0);
  if (result != kFileReady) startup.notices.push_back(Utf8Text(path) + ": " + ErrorText(result));
}

}  // namespace

Utf8Text RecoverInterruptedWrites(NativePathView programFolder, NativePathView stateFolder) {
  RemoveStrayProfileTemporaries(ConfigurationPath(programFolder));
  Utf8Text notice = RecoverOldAppendJournal(programFolder);
  if (stateFolder.empty()) return notice;
  const Utf8Text journals = RecoverAppendJournals(stateFolder);
  // The line break is added only when both notices say something, so an empty one leaves no blank
  // line.
  if (!notice.empty() && !journals.empty()) notice += '\n';
  notice += journals;
  return notice;
}

Startup PrepareStartup(const FormValues& values, NativePathView programFolder,
                       NativePathView stateFolder) {
  Startup startup;
  if (Utf8Text notice = RecoverInterruptedWrites(programFolder, stateFolder); !notice.empty()) {
    startup.notices.push_back(std::move(notice));
  }
  PrepareDefaultFile(values, &FormValues::clientFilePath, programFolder, "itemInfo_Sak.lub",
                     startup);
  PrepareDefaultFile(values, &FormValues::serverFilePath, programFolder, "item_db.yml", startup);
  return startup;
}

}  // namespace itemsmith
