/*
 * Finds the server's item files and indexes their entries. Look works out the db folder. Visit
 * then reads re/ or pre-re/item_db.yml and, depth first, each Footer import whose mode is empty or
 * names the edition. Along the way it skips the file the tool writes to. A file whose path and
 * identity match the previous Look reuses its parse from files_. OfficialItems is rebuilt only
 * when the list of path and identity pairs differs. Files that fail to open or read are named in
 * the look's notice, and mutex_ guards this cache across calls.
 */
#include "validate/server_database.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <set>

#include "entries/item_format.h"
#include "platform/code_page.h"
#include "platform/decimal.h"
#include "platform/error_reason.h"
#include "platform/quoted_text.h"

namespace itemsmith {
namespace {

// Imports that import each other are read once each; a chain longer than this is no
// server's and is cut here.
constexpr size_t kMostFiles = 64;

// The values of an import's "Mode:" the server compares with its edition.
constexpr std::string_view kRenewalMode = "Renewal";
constexpr std::string_view kPreRenewalMode = "Prerenewal";

// Folds only A to Z; other bytes, code-page characters included, compare as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view WithoutTrailingSlashes(NativePathView path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view LastName(NativePathView path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder that holds `path`: "." for a bare name, "/" for one at the top.
std::string Parent(NativePathView path) {
  path = WithoutTrailingSlashes(path);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// A relative path starting with "/" is used as it is; otherwise one slash joins the two, none
// after "/": ("srv", "db/x") gives "srv/db/x", ("/", "db/x") gives "/db/x".
std::string Join(NativePathView folder, std::string_view relative) {
  std::string path;
  if (relative.empty() || relative.front() != '/') {
    path.append(folder);
    if (path != "/") path.push_back('/');
  }
  path.append(relative);
  return path;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The identifier whose internal name `name` is, when it is one of ours in any case.
std::optional<std::uint32_t> IdOfOurName(std::string_view name) {
  // The prefix matches in any ASCII case, and the rest must be a decimal number within 32 bits,
  // with "0" the only form that may start with a zero.
  if (!EqualFolded(name.substr(0, kAegisNamePrefix.size()), kAegisNamePrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(kAegisNamePrefix.size());
  // Our names write the identifier without leading zeros.
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  const std::optional<std::uint64_t> id =
      ParseDecimal(digits, std::numeric_limits<std::uint32_t>::max());
  if (!id) return std::nullopt;
  return static_cast<std::uint32_t>(*id);
}

}  // namespace

// Lower-casing keeps the hash in step with FoldedEqual: names differing only in ASCII case must
// hash alike for the map to find them.
size_t OfficialItems::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the lower-case bytes.
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211u;
  }
  return static_cast<size_t>(hash);
}

bool OfficialItems::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualFolded(a, b);
}

OfficialItems::OfficialItems(
    std::vector<std::pair<NativePath, std::shared_ptr<const OfficialFile>>> files)
    : files_(std::move(files)) {
  size_t count = 0;
  for (const auto& [path, file] : files_) count += file->entries.size();
  byId_.reserve(count);
  byAegisName_.reserve(count);
  for (const auto& [path, file] : files_) {
    for (const OfficialEntry& entry : file->entries) {
      const Found found{&entry, &path};
      // try_emplace keeps the first entry for each identifier and name, so the root file wins over
      // its imports, and an earlier entry over a later one.
      byId_.try_emplace(entry.id, found);
      if (!entry.aegisName.empty()) byAegisName_.try_emplace(entry.aegisName, found);
    }
  }
  // Every server identifier, plus the identifiers named by server names of this tool's form,
  // sorted and without duplicates; the check passes them to NextFreeId so both count as taken.
  takenIds_.reserve(byId_.size());
  for (const auto& [id, found] : byId_) takenIds_.push_back(id);
  for (const auto& [name, found] : byAegisName_) {
    if (const std::optional<std::uint32_t> id = IdOfOurName(name)) takenIds_.push_back(*id);
  }
  std::sort(takenIds_.begin(), takenIds_.end());
  takenIds_.erase(std::unique(takenIds_.begin(), takenIds_.end()), takenIds_.end());
}

OfficialItems::Found OfficialItems::FindId(std::uint32_t id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? Found{} : it->second;
}

OfficialItems::Found OfficialItems::FindAegisName(std::string_view aegisName) const {
  const auto it = byAegisName_.find(aegisName);
  return it == byAegisName_.end() ? Found{} : it->second;
}

// The setting wins. Otherwise the server file must sit in a folder named import inside one named
// db, so "srv/db/import/item_db.yml" gives "srv/db". Anything else gives an empty path, which Look
// treats as nothing to check.
NativePath ServerDatabaseFolder(NativePathView serverFilePath, const ToolSettings& settings) {
  if (!settings.serverDatabaseFolder.empty()) {
    return std::string(WithoutTrailingSlashes(settings.serverDatabaseFolder));
  }
  const std::string folder = Parent(serverFilePath);
  if (LastName(folder) != "import") return {};
  const std::string database = Parent(folder);
  if (LastName(database) != "db") return {};
  return database;
}

// The path as it is, with control bytes escaped so that a message stays one line.
Utf8Text ShownServerFilePath(NativePathView path) {
  Utf8Text shown;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // A control byte alone quotes as its ASCII escape ("\t", "\x1b").
    shown += byte >= 0x20 && byte != 0x7F ? std::string(1, c) : QuoteFileText({&c, 1});
  }
  return shown;
}

struct ServerDatabase::Walk {
  std::string root;  // the folder the server runs in, above `db`
  std::string_view mode;
  std::optional<FileIdentity> target;
  std::set<std::string> visited;
  std::map<std::string, Kept> kept;
  std::vector<std::pair<std::string, FileIdentity>> madeFrom;
  std::vector<std::pair<NativePath, std::shared_ptr<const OfficialFile>>> files;
  bool noTree = false;
  Utf8Text unread;  // "path（reason）" of each file left out, a message

  void LeaveOut(const std::string& path, const Status& failure) {
    static const Utf8Text kBetween = "；";
    static const Utf8Text kOpen = "（";
    static const Utf8Text kClose = "）";
    if (!unread.empty()) unread += kBetween;
    // System failures are shown as the reason for their error number; others keep their own
    // message.
    const bool fromSystem = failure.code().category() == std::generic_category();
    unread += ShownServerFilePath(path) + kOpen +
              (fromSystem ? ErrorReasonText(failure.code().value()) : failure.message()) + kClose;
  }
};

void ServerDatabase::Visit(Walk& walk, const std::string& path, bool isRoot) {
  // A path seen before is not read again, which stops import cycles; the cap counts distinct
  // paths.
  if (walk.visited.size() >= kMostFiles || !walk.visited.insert(path).second) return;
  ReadOnlyFile file;
  if (Status opened = file.Open(path); !opened.ok()) {
    const int error =
        opened.code().category() == std::generic_category() ? opened.code().value() : 0;
    // A missing root file means there is no server tree: the look returns nothing, with no notice;
    // any other failure, or a missing import, is named in the notice.
    if (isRoot && (error == ENOENT || error == ENOTDIR)) {
      walk.noTree = true;
      return;
    }
    walk.LeaveOut(path, opened);
    return;
  }
  const FileIdentity& identity = file.identity();
  // The file being written is not counted as the server's: it and its imports are skipped.
  if (walk.target && walk.target->device == identity.device &&
      walk.target->inode == identity.inode) {
    return;
  }
  std::shared_ptr<const OfficialFile> parsed;
  // The earlier parse is reused only while the file's identity is unchanged.
  if (const auto it = files_.find(path); it != files_.end() && it->second.identity == identity) {
    parsed = it->second.file;
  } else {
    Result<OfficialFile> read = ReadOfficialFile(file);
    if (!read.ok()) {
      walk.LeaveOut(path, read.status);
      return;
    }
    parsed = std::make_shared<const OfficialFile>(std::move(read.value));
  }
  // kept holds only files reached this time, so files no longer reached drop out of the cache.
  walk.kept[path] = {identity, parsed};
  walk.madeFrom.emplace_back(path, identity);
  walk.files.emplace_back(path, parsed);
  for (const FooterImport& import : parsed->imports) {
    if (import.mode.empty() || import.mode == walk.mode) {
      Visit(walk, Join(walk.root, import.path), false);
    }
  }
}

ServerDatabaseLook ServerDatabase::Look(NativePathView serverFilePath,
                                        const ToolSettings& settings) {
  const NativePath folder = ServerDatabaseFolder(serverFilePath, settings);
  if (folder.empty()) return {};
  const bool renewal = settings.edition == ServerEdition::kRenewal;
  Walk walk;
  walk.root = Parent(folder);
  walk.mode = renewal ? kRenewalMode : kPreRenewalMode;
  // Taken before the lock; a target that cannot be opened leaves none, so no file is skipped.
  if (ReadOnlyFile target; target.Open(serverFilePath).ok()) walk.target = target.identity();

  std::lock_guard lock(mutex_);
  Visit(walk, Join(folder, renewal ? "re/item_db.yml" : "pre-re/item_db.yml"), true);
  if (walk.noTree) return {};
  files_ = std::move(walk.kept);
  // The index is rebuilt when the files, their identities or their walk order changed. Callers
  // holding the old index keep it alive through their own shared pointer.
  if (!items_ || walk.madeFrom != madeFrom_) {
    items_ = std::make_shared<const OfficialItems>(std::move(walk.files));
    madeFrom_ = std::move(walk.madeFrom);
  }
  ServerDatabaseLook look;
  look.items = items_;
  if (!walk.unread.empty()) {
    static const Utf8Text kBefore = "检查服务器数据库里已有的物品时，跳过了读不到的文件：";
    static const Utf8Text kAfter = "。这些文件里的物品ID没有检查。";
    look.notice = kBefore + walk.unread + kAfter;
  }
  return look;
}

}  // namespace itemsmith
