// What today's code makes of a table of forms, configuration files, sample lines and
// identifier steps (the cases are in recorded_cases.cpp), compared byte for byte with
// the golden files in fixtures/recorded/: for a form its client record, server entry,
// saved configuration, and a checked insert's notices and target-file ends; the form
// after a configuration load or an extraction; the identifier after a step.
//
// Only the adapters at the top call the actions under test; everything else works on
// FormValues, so a change in how core takes the form touches the adapters alone and the
// golden files must still match.
//
// To rewrite the golden files after an intended change of output, run
//   ITEMSMITH_RECORD=1 build/tests/core_tests --gtest_filter='RecordedBehaviour.*'
// and review their diff before committing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "core/recorded_cases.h"
#include "core/recorded_golden.h"
#include "entries/append_entries.h"
#include "entries/entry_writer.h"
#include "entries/insert_entries.h"
#include "extract/sample_extraction.h"
#include "model/catalogs.h"
#include "model/field_updates.h"
#include "model/notice_sink.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;
using namespace recorded;

// Each text field and its name in the records.
struct NamedField {
  const char* name;
  CodePageText FormValues::*field;
};
struct NamedPath {
  const char* name;
  NativePath FormValues::*field;
};
constexpr NamedPath kPathFields[] = {
    {"serverFilePath", &FormValues::serverFilePath},
    {"clientFilePath", &FormValues::clientFilePath},
};
constexpr NamedField kTextFields[] = {
    {"itemId", &FormValues::itemId},
    {"modelName", &FormValues::modelName},
    {"view", &FormValues::view},
    {"weight", &FormValues::weight},
    {"weaponLevel", &FormValues::weaponLevel},
    {"armorLevel", &FormValues::armorLevel},
    {"buyPrice", &FormValues::buyPrice},
    {"sellPrice", &FormValues::sellPrice},
    {"equipLevelMin", &FormValues::equipLevelMin},
    {"equipLevelMax", &FormValues::equipLevelMax},
    {"slots", &FormValues::slots},
    {"attackRange", &FormValues::attackRange},
    {"useDelay", &FormValues::useDelay},
    {"itemName", &FormValues::itemName},
    {"script", &FormValues::script},
    {"description", &FormValues::description},
    {"idStep", &FormValues::idStep},
    {"sampleLine", &FormValues::sampleLine},
    {"samplePattern", &FormValues::samplePattern},
};

std::vector<std::string> FieldLines(const FormValues& values);

// ---- Adapters: the only code that calls the actions under test ----

// The notices an action posts, in order.
class Notices : public NoticeSink {
 public:
  void PostNotice(std::string_view text) override {
    std::lock_guard lock(mutex_);
    texts_.emplace_back(text);
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

// A form after an action, and the notices the action posted.
struct After {
  FormValues form;
  std::vector<std::string> notices;
};

After Updated(const FormValues& values, const FieldUpdates& updates,
              std::vector<std::string> notices) {
  After after{values, std::move(notices)};
  ApplyFieldUpdates(updates, after.form);
  return after;
}

// What "保存配置" writes for `values` into `folder`, and the notices it posts.
struct Saved {
  std::string bytes;
  std::vector<std::string> notices;
};
Saved SaveIniBytes(const FormValues& values, const std::string& folder) {
  const Status saved = SaveConfiguration(values, ConfigurationPath(folder));
  Saved result{ReadFile(ConfigurationPath(folder)), {}};
  if (!saved.ok()) result.notices.push_back(saved.message());
  return result;
}

// The configuration file at `path` loaded into a form holding `start`; its refusal, if
// any, as the one notice.
After LoadIni(const std::string& path, const FormValues& start) {
  const Result<FieldUpdates> loaded = LoadConfiguration(path, /*mustExist=*/true);
  if (!loaded.ok()) return {start, {loaded.status.message()}};
  return Updated(start, loaded.value, {});
}

After Extract(const FormValues& values) {
  const Extraction extraction = ExtractFromSample(values);
  std::vector<std::string> notices;
  if (!extraction.notice.empty()) notices.push_back(extraction.notice);
  return Updated(values, extraction.updates, std::move(notices));
}

// One press of the insert button, checked against the target files, waited for.
After InsertPress(const FormValues& values) {
  Notices notices;
  TargetChecks checks;
  FieldUpdates updates;
  {
    EntryWriter writer(notices);
    updates = PressInsert(values, writer, checks, notices);
    writer.Drain();
  }
  return Updated(values, updates, notices.texts());
}

// ---- Each case rendered as its record ----

std::string Line(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + Escaped(value, false);
}

std::string Bits(const std::vector<bool>& bits) {
  std::string out;
  for (const bool bit : bits) out += bit ? '1' : '0';
  return out;
}

std::string SelectionLine(std::string_view name, const Selection& s) {
  return Line(name, std::to_string(s.index) + " " + s.text.bytes());
}

// Every field of the form, one line each.
std::vector<std::string> FieldLines(const FormValues& v) {
  std::vector<std::string> lines;
  for (const NamedPath& path : kPathFields) lines.push_back(Line(path.name, v.*path.field));
  for (const NamedField& text : kTextFields) lines.push_back(Line(text.name, v.*text.field));
  lines.push_back(SelectionLine("mainType", v.mainType));
  lines.push_back(SelectionLine("subType", v.subType));
  lines.push_back(SelectionLine("location", v.location));
  lines.push_back(Line("gender", std::to_string(v.gender)));
  lines.push_back(Line("refineable", Bits({v.refineable})));
  lines.push_back(Line("flags", Bits(v.flags)));
  lines.push_back(Line("trade", Bits(v.trade)));
  lines.push_back(Line("jobs", Bits(v.jobs)));
  lines.push_back(Line("autoIncrement", Bits({v.autoIncrement})));
  lines.push_back(Line("alwaysOnTop", Bits({v.alwaysOnTop})));
  return lines;
}

// The lines of `after` that differ from those of `before`.
std::vector<std::string> ChangedFields(const FormValues& before, const FormValues& after) {
  const std::vector<std::string> was = FieldLines(before);
  const std::vector<std::string> is = FieldLines(after);
  std::vector<std::string> changed;
  for (size_t i = 0; i < is.size(); ++i) {
    if (i >= was.size() || was[i] != is[i]) changed.push_back(is[i]);
  }
  return changed;
}

// How each target file starts before the press: the client table's head, and a server
// file with its header so that only the entry's own checks speak.
const std::string kServerHead = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n";

void FileEnd(Records& r, std::string_view label, const std::string& file, std::string_view start,
             const std::string& entry) {
  const std::string head = "-- " + std::string(label);
  if (file == start) {
    r.text += head + ": as it started\n";
  } else if (file == std::string(start) + entry) {
    r.text += head + ": as it started, then the entry of the form as pressed\n";
  } else {
    r.Section(label, file);
  }
}

void RecordPress(Records& r, const FormValues& values, const TargetFiles& files) {
  const After pressed = InsertPress(values);
  r.Notices("notices", pressed.notices);
  r.Lines("form changed by the press", ChangedFields(values, pressed.form));
  const BuiltEntries written = BuildEntries(pressed.form);
  FileEnd(r, "client file", files.Client(), kClientStart, written.clientEntry);
  FileEnd(r, "server file", files.Server(), kServerHead, written.serverEntry);
}

FormValues FormNaming(const TargetFiles& files) {
  FormValues values = DefaultFormValues();
  values.clientFilePath = files.client;
  values.serverFilePath = files.server;
  return values;
}

void RecordForm(Records& r, const FormCase& k) {
  SCOPED_TRACE(k.name);
  const TargetFiles files(kClientStart, kServerHead);
  FormValues values = FormNaming(files);
  k.edit(values);
  r.Case(k.name, files.temp.path);
  const BuiltEntries built = BuildEntries(values);
  r.Section("client", built.clientEntry, true);
  r.Section("server", built.serverEntry, true);
  const Saved saved = SaveIniBytes(values, files.temp.path);
  r.Section("ini", saved.bytes, true);
  if (!saved.notices.empty()) r.Notices("save notices", saved.notices);
  RecordPress(r, values, files);
}

void RecordLoad(Records& r, const LoadCase& k, const FormValues& start) {
  SCOPED_TRACE(k.name);
  const TempFolder temp;
  const std::string path = ConfigurationPath(temp.path);
  r.Case(k.name, temp.path);
  if (k.file == ConfigFile::kSaved) {
    FormValues saved = DefaultFormValues();
    saved.clientFilePath = temp.path + "/itemInfo_Sak.lub";
    saved.serverFilePath = temp.path + "/item_db.yml";
    k.saved(saved);
    r.Notices("save notices", SaveIniBytes(saved, temp.path).notices);
  } else if (k.file == ConfigFile::kBytes) {
    WriteFile(path, k.bytes);
  } else if (k.file == ConfigFile::kFolder) {
    fs::create_directory(path);
  }
  if (fs::is_regular_file(path)) {
    r.Section("ini", ReadFile(path));
  } else {
    r.text += fs::exists(path) ? "-- ini: a folder\n" : "-- ini: no file\n";
  }
  const After loaded = LoadIni(path, start);
  r.Notices("notices", loaded.notices);
  r.Lines("form", FieldLines(loaded.form));
}

void RecordExtraction(Records& r, const ExtractionCase& k) {
  SCOPED_TRACE(k.name);
  FormValues values = DefaultFormValues();
  values.modelName = "M";
  values.view = "V";
  values.itemName = "N";
  values.sampleLine = CodePageText(k.line);
  values.samplePattern = CodePageText(k.pattern);
  r.Case(k.name, "");
  r.Section("sample line", k.line);
  r.Section("pattern", k.pattern);
  After after = Extract(values);
  r.Lines("model, view, name",
          {Line("modelName", after.form.modelName), Line("view", after.form.view),
           Line("itemName", after.form.itemName)});
  after.form.modelName = values.modelName;
  after.form.view = values.view;
  after.form.itemName = values.itemName;
  r.Lines("other fields changed", ChangedFields(values, after.form));
  r.Notices("notices", after.notices);
}

void RecordIdStep(Records& r, const IdStepCase& k) {
  SCOPED_TRACE(k.id + " + " + k.step);
  const TargetFiles files(kClientStart, kServerHead);
  FormValues values = FormNaming(files);
  values.itemId = CodePageText(k.id);
  values.idStep = CodePageText(k.step);
  values.autoIncrement = true;
  r.Case("\"" + k.id + "\" + \"" + k.step + "\"", files.temp.path);
  r.Section("NextItemId", NextItemId(k.id, k.step));
  RecordPress(r, values, files);
}

TEST(RecordedBehaviour, FormsEntriesConfigurationAndInsert) {
  Records r;
  for (const FormCase& k : FormCases()) RecordForm(r, k);
  CompareWithGolden("forms.txt", r.text);
}

TEST(RecordedBehaviour, ConfigurationLoads) {
  Records r;
  const FormValues start = LoadStartForm();
  r.Lines("start form", FieldLines(start));
  for (const LoadCase& k : LoadCases()) RecordLoad(r, k, start);
  CompareWithGolden("configuration_loads.txt", r.text);
}

TEST(RecordedBehaviour, SampleExtraction) {
  Records r;
  for (const ExtractionCase& k : ExtractionCases()) RecordExtraction(r, k);
  CompareWithGolden("sample_extraction.txt", r.text);
}

TEST(RecordedBehaviour, ItemIdSteps) {
  Records r;
  for (const IdStepCase& k : IdStepCases()) RecordIdStep(r, k);
  CompareWithGolden("item_id_steps.txt", r.text);
}

}  // namespace
}  // namespace itemsmith
