#pragma once

// The cases of the recorded-behaviour test (recorded_behaviour_test.cpp): forms as edits
// of the default form, configuration files to load, sample lines with patterns, and
// identifier steps. All texts are bytes in the tool's code page.

#include <functional>
#include <string>
#include <vector>

#include "model/form_values.h"

namespace itemsmith::recorded {

// Changes the default form (with the target paths set) into the case's form.
using FormEdit = std::function<void(FormValues&)>;

struct FormCase {
  std::string name;
  FormEdit edit;
};
std::vector<FormCase> FormCases();

// What stands at the configuration file's path when it is loaded.
enum class ConfigFile {
  kBytes,    // a file holding `bytes`
  kSaved,    // the file the tool saves for the default form changed by `saved`
  kMissing,  // nothing
  kFolder,   // a folder
};

struct LoadCase {
  std::string name;
  ConfigFile file = ConfigFile::kBytes;
  std::string bytes;
  FormEdit saved;
};
std::vector<LoadCase> LoadCases();

// The form every load starts from: some list items checked, some texts set.
FormValues LoadStartForm();

struct ExtractionCase {
  std::string name;
  std::string line;
  std::string pattern;
};
std::vector<ExtractionCase> ExtractionCases();

struct IdStepCase {
  std::string id;
  std::string step;
};
std::vector<IdStepCase> IdStepCases();

}  // namespace itemsmith::recorded
