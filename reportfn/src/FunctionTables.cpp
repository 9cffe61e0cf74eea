/*
 * Holds the three constant lists the host reads to learn the formula functions, each behind a
 * header whose headerSize is the header's own size. Entries keep one order across all three lists,
 * and each list ends in an all-null entry.
 */
#include "FunctionTables.h"

#include "UserFunctionExports.h"

namespace vantrel2::reportfn {

namespace {

const FunctionDefinition kDefinitions[] = {
    {"Number Zentrik_PDF417Encode_Set (String, Number, Number, Number, Number, Number)",
     Zentrik_PDF417Encode_Set, 0, 0},
    {"Number Zentrik_PDF417CompactEncode_Set (String, Number, Number, Number, Number, Number)",
     Zentrik_PDF417CompactEncode_Set, 0, 0},
    {"String Zentrik_PDF417_Get", Zentrik_PDF417_Get, 0, 0},
    {nullptr, nullptr, 0, 0},
};

// Each template has one empty slot per parameter of the matching definition: six for the Set
// functions, none for the Get.
const char* const kTemplates[] = {
    "Zentrik_PDF417Encode_Set (!, , , , , )",
    "Zentrik_PDF417CompactEncode_Set (!, , , , , )",
    "Zentrik_PDF417_Get ()",
    nullptr,
};

// The leading tab indents each example in the host's formula editor.
const char* const kExamples[] = {
    "\tZentrik_PDF417Encode_Set (DataToEncode, numRows, numCols, securityLevel, aspectRatio, yHeight)",
    "\tZentrik_PDF417CompactEncode_Set (DataToEncode, numRows, numCols, securityLevel, aspectRatio, yHeight)",
    "\tZentrik_PDF417_Get",
    nullptr,
};

} // namespace

const FunctionDefinitionList kDefinitionList = {sizeof(FunctionDefinitionList), {kDefinitions}};
const FunctionDefinitionList kTemplateList = {sizeof(FunctionDefinitionList), {.texts = kTemplates}};
const FunctionDefinitionList kExampleList = {sizeof(FunctionDefinitionList), {.texts = kExamples}};

} // namespace vantrel2::reportfn
