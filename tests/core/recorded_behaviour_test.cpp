// What today's code makes of a table of forms, configuration files, sample lines and
// identifier steps (the cases are in recorded_cases.cpp), compared byte for byte with
// the golden files in fixtures/recorded/: for a form its client record, server entry,
// saved configuration, and a checked insert's notices and target-file ends; the form
// after a configuration load or an extraction; the identifier after a step.
//
// Only the adapters at the top reach the form through control access; everything else
// works on FormValues, so a change in how core takes the form touches the adapters alone
// and the golden files must still match.
//
// To rewrite the golden files after an intended change of output, run
//   ITEMSMITH_RECORD=1 build/tests/core_tests --gtest_filter='RecordedBehaviour.*'
// and review their diff before committing it.

#include <gtest/gtest.h>

#include <filesystem>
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
#include "model/control_names.h"
#include "model/memory_form.h"
#include "support/target_files.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

namespace c = controls;
namespace fs = std::filesystem;
using namespace recorded;

// Each text field: its name in the records and, for the adapters, its edit box.
struct TextField {
  const char* name;
  std::string FormValues::*field;
  ControlName control;
};
constexpr TextField kTextFields[] = {
    {"serverFilePath", &FormValues::serverFilePath, c::kServerFilePath},
    {"clientFilePath", &FormValues::clientFilePath, c::kClientFilePath},
    {"itemId", &FormValues::itemId, c::kItemId},
    {"modelName", &FormValues::modelName, c::kModelName},
    {"view", &FormValues::view, c::kView},
    {"weight", &FormValues::weight, c::kWeight},
    {"weaponLevel", &FormValues::weaponLevel, c::kWeaponLevel},
    {"armorLevel", &FormValues::armorLevel, c::kArmorLevel},
    {"buyPrice", &FormValues::buyPrice, c::kBuyPrice},
    {"sellPrice", &FormValues::sellPrice, c::kSellPrice},
    {"equipLevelMin", &FormValues::equipLevelMin, c::kEquipLevelMin},
    {"equipLevelMax", &FormValues::equipLevelMax, c::kEquipLevelMax},
    {"slots", &FormValues::slots, c::kSlots},
    {"attackRange", &FormValues::attackRange, c::kAttackRange},
    {"useDelay", &FormValues::useDelay, c::kUseDelay},
    {"itemName", &FormValues::itemName, c::kItemName},
    {"script", &FormValues::script, c::kScript},
    {"description", &FormValues::description, c::kDescription},
    {"idStep", &FormValues::idStep, c::kIdStep},
    {"sampleLine", &FormValues::sampleLine, c::kSampleLine},
    {"samplePattern", &FormValues::samplePattern, c::kSamplePattern},
};

std::vector<std::string> FieldLines(const FormValues& values);

// ---- Adapters: the only code that puts values into a form or reads them back ----

void HoldSelection(MemoryForm& form, ControlName list, Catalog items, const Selection& chosen) {
  // The list as start-up fills it for the main type, with the chosen text at its place.
  if (chosen.index >= 0) {
    const size_t at = static_cast<size_t>(chosen.index);
    if (items.size() <= at) items.resize(at + 1);
    items[at] = chosen.text;
  }
  form.ListReplaceItems(list, items);
  form.ListSetSelection(list, chosen.index);
}

void HoldChecks(MemoryForm& form, ControlName list, const std::vector<bool>& checked) {
  for (size_t i = 0; i < checked.size(); ++i) {
    form.CheckListSetChecked(list, static_cast<int>(i), checked[i]);
  }
}

// Puts `values` into `form`; a form that reads back anything else would record another case.
void Hold(MemoryForm& form, const FormValues& values) {
  for (const TextField& text : kTextFields) form.SetText(text.control, values.*text.field);
  HoldSelection(form, c::kMainType, MainTypeCatalog(), values.mainType);
  HoldSelection(form, c::kSubType, SubtypeCatalogFor(values.mainType.index), values.subType);
  HoldSelection(form, c::kLocation, LocationCatalogFor(values.mainType.index), values.location);
  form.ListSetSelection(c::kGender, values.gender);
  form.SetChecked(c::kRefineable, values.refineable);
  form.SetChecked(c::kAutoIncrement, values.autoIncrement);
  form.SetChecked(c::kAlwaysOnTop, values.alwaysOnTop);
  HoldChecks(form, c::kFlags, values.flags);
  HoldChecks(form, c::kTrade, values.trade);
  HoldChecks(form, c::kJobs, values.jobs);
  EXPECT_EQ(FieldLines(ReadFormValues(form)), FieldLines(values));
}

// A form after an action, and the notices the action posted.
struct After {
  FormValues form;
  std::vector<std::string> notices;
};

// What "保存配置" writes for `values` into `folder`, and the notices it posts.
struct Saved {
  std::string bytes;
  std::vector<std::string> notices;
};
Saved SaveIniBytes(const FormValues& values, const std::string& folder) {
  MemoryForm form;
  Hold(form, values);
  SaveConfiguration(form, folder);
  return {ReadFile(ConfigurationPath(folder)), form.notices()};
}

// The configuration file at `path` loaded into a form holding `start`; its refusal, if
// any, as the one notice.
After LoadIni(const std::string& path, const FormValues& start) {
  MemoryForm form;
  Hold(form, start);
  const Status loaded = LoadConfigurationFile(form, path);
  After after{ReadFormValues(form), form.notices()};
  if (!loaded.ok()) after.notices.push_back(loaded.message());
  return after;
}

After Extract(const FormValues& values) {
  MemoryForm form;
  Hold(form, values);
  ExtractFromSample(form);
  return {ReadFormValues(form), form.notices()};
}

// One press of the insert button, checked against the target files, waited for.
After InsertPress(const FormValues& values) {
  MemoryForm form;
  Hold(form, values);
  TargetChecks checks;
  {
    EntryWriter writer(form);
    InsertCheckedEntries(form, writer, checks);
    writer.Drain();
  }
  return {ReadFormValues(form), form.notices()};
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
  return Line(name, std::to_string(s.index) + " " + s.text);
}

// Every field of the form, one line each.
std::vector<std::string> FieldLines(const FormValues& v) {
  std::vector<std::string> lines;
  for (const TextField& text : kTextFields) lines.push_back(Line(text.name, v.*text.field));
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
  values.sampleLine = k.line;
  values.samplePattern = k.pattern;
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
  values.itemId = k.id;
  values.idStep = k.step;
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
