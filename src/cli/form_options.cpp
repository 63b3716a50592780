#include "cli/form_options.h"

#include "config/configuration.h"
#include "model/catalogs.h"
#include "model/control_names.h"
#include "model/memory_form.h"
#include "platform/code_page.h"

namespace itemsmith {
namespace {

namespace c = controls;

// The position of the item whose code is `code`, or a refusal listing every code.
Result<int> FindCode(const Catalog& catalog, const std::string& code, std::string_view option) {
  std::string valid;
  for (size_t i = 0; i < catalog.size(); ++i) {
    const std::string itemCode = CatalogCode(catalog[i]);
    if (itemCode == code) return static_cast<int>(i);
    if (!valid.empty()) valid += ", ";
    valid += itemCode;
  }
  const std::string message =
      catalog.empty()
          ? std::string(option) + " \"" + code + "\": 当前主类型没有可选的代码"
          : std::string(option) + " 不认识的代码 \"" + code + "\"。可用的代码：" + valid;
  return Status::Fail(ToolError::kInvalidInput, Utf8ToCodePage(message));
}

void RefillDependentLists(MemoryForm& form) {
  const int type = form.ListGetSelection(c::kMainType);
  form.ListReplaceItems(c::kSubType, SubtypeCatalogFor(type));
  form.ListReplaceItems(c::kLocation, LocationCatalogFor(type));
}

}  // namespace

Result<FormValues> FormFromOptions(const FormOptions& options) {
  MemoryForm form;
  // The lists as start-up fills them.
  form.ListReplaceItems(c::kMainType, MainTypeCatalog());
  RefillDependentLists(form);
  if (Status loaded = LoadConfigurationFile(form, Utf8ToCodePage(options.configPath));
      !loaded.ok()) {
    return loaded;
  }
  if (options.serverPath) form.SetText(c::kServerFilePath, Utf8ToCodePage(*options.serverPath));
  if (options.clientPath) form.SetText(c::kClientFilePath, Utf8ToCodePage(*options.clientPath));

  if (options.mainType) {
    Result<int> type = FindCode(MainTypeCatalog(), *options.mainType, "--type");
    if (!type.ok()) return type.status;
    form.ListSetSelection(c::kMainType, type.value);
    RefillDependentLists(form);
  }
  const int type = form.ListGetSelection(c::kMainType);
  if (options.subType) {
    Result<int> sub = FindCode(SubtypeCatalogFor(type), *options.subType, "--subtype");
    if (!sub.ok()) return sub.status;
    form.ListSetSelection(c::kSubType, sub.value);
  }
  if (options.location) {
    Result<int> at = FindCode(LocationCatalogFor(type), *options.location, "--location");
    if (!at.ok()) return at.status;
    form.ListSetSelection(c::kLocation, at.value);
  }
  if (options.gender) {
    static const char* const kGenders[] = {"any", "male", "female"};
    int found = -1;
    for (int i = 0; i < 3; ++i) {
      if (*options.gender == kGenders[i]) found = i;
    }
    if (found < 0) {
      return Status::Fail(ToolError::kInvalidInput,
                          Utf8ToCodePage("--gender 不认识的值 \"" + *options.gender +
                                         "\"。可用的值：any, male, female"));
    }
    form.ListSetSelection(c::kGender, found);
  }
  if (options.noRefine) form.SetChecked(c::kRefineable, false);
  if (options.autoIncrement) form.SetChecked(c::kAutoIncrement, true);
  return ReadFormValues(form);
}

}  // namespace itemsmith
