#pragma once

// The target client table's own say in the records written into it: the spelling of
// the name keys its loader reads (and its records use), and its loader run over the new
// records as the client will run it (validate/client_loader_run.h).

#include <memory>
#include <string_view>

#include "model/form_values.h"
#include "platform/status.h"
#include "validate/client_loader_run.h"
#include "validate/target_shapes.h"

namespace itemsmith {

// The spelling new records of `values` get in the client file: the setting when it
// forces one, else what the file's loader and its last records show, else the form's.
// Never kFollowFile. A file that cannot be looked at gives the form's spelling: its
// append reports it.
ClientKeySpelling ClientKeysForTarget(TargetShapes& shapes, const FormValues& values);

// The loader of the client file of `values`, when the file is a closed table followed by
// text (null otherwise): what a press and a batch run the new records through.
std::unique_ptr<ClientLoaderBatch> TargetClientLoader(TargetShapes& shapes,
                                                      const FormValues& values);

// What a run of the target's loader says about new records: a refusal, or a notice when
// the run could not judge them (the loader calls a function the tool has no stand-in
// for: the records are written unjudged). A file without a loader to run (no closed
// table, or a text that defines neither `main` nor `main_server`) gives neither.
struct LoaderJudgement {
  Status refusal;
  Utf8Text notice;
};
LoaderJudgement JudgeLoaderVerdict(const LoaderVerdict& verdict);

// One press's record through the target's loader.
LoaderJudgement CheckRecordThroughLoader(TargetShapes& shapes, const FormValues& values,
                                         std::string_view clientRecord);

}  // namespace itemsmith
