// The definition, template and example lists the host reads to learn the formula functions.
#pragma once

#include "UserFunctionHost.h"

namespace vantrel2::reportfn {

// Entries in the same order in all three lists: the full-symbol Set, the compact Set, the Get.
extern const FunctionDefinitionList kDefinitionList;
extern const FunctionDefinitionList kTemplateList;
extern const FunctionDefinitionList kExampleList;

} // namespace vantrel2::reportfn
