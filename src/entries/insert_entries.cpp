#include "entries/insert_entries.h"

#include <string>

#include "model/control_names.h"
#include "model/form_values.h"
#include "model/text_helpers.h"
#include "platform/code_page.h"

namespace itemsmith {

CodePageText NextItemId(std::string_view itemId, std::string_view idStep) {
  const double id = TextToInt(itemId);
  const double step = TextToInt(idStep);
  return NumberToText(id + step);
}

void StepItemId(ControlAccess& form) {
  form.SetText(controls::kItemId,
               NextItemId(form.GetText(controls::kItemId), form.GetText(controls::kIdStep)));
}

void InsertEntries(ControlAccess& form, EntryWriter& writer, const InsertHandOver& handOver) {
  // Refused before the step, so the identifier box never runs ahead of the files.
  if (!writer.HasRoom()) {
    static const std::string kFull =
        Utf8ToCodePage("写入队列已满，本次未写入：请等待正在进行的写入完成后再按");
    form.PostNotice(kFull);
    return;
  }
  if (form.GetChecked(controls::kAutoIncrement)) StepItemId(form);
  FormValues values = ReadFormValues(form);
  // The server refuses an item without an identifier and the client's table breaks
  // on "[] = {", so such an insert writes nothing at all.
  if (TrimBlanks(values.itemId).empty()) {
    static const std::string kEmptyId = Utf8ToCodePage("道具ID为空，未写入任何内容");
    form.PostNotice(kEmptyId);
    return;
  }
  handOver(values);
}

void InsertEntries(ControlAccess& form, EntryWriter& writer) {
  InsertEntries(form, writer,
                [&writer](const FormValues& values) { return writer.Submit(values); });
}

}  // namespace itemsmith
