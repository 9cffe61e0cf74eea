#include "UserFunctionExports.h"

#include "FunctionTables.h"
#include "ReportErrorMessages.h"
#include "SetGetProtocol.h"

using namespace vantrel2::reportfn;

namespace {

// The answers of UF5Initialize and UFTerminate: the library may be used, or the host's interface
// is older than the one this library needs.
constexpr int kEntryOk = 0;
constexpr int kEntryRefused = -1;

} // namespace

UF_EXPORT int UF_CALLCONV UF5Initialize(int32_t hostVersion) {
    return hostVersion >= UF_INTERFACE_VERSION ? kEntryOk : kEntryRefused;
}

UF_EXPORT uint16_t UF_CALLCONV UFGetVersion(void) {
    return UF_INTERFACE_VERSION;
}

UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UF5GetFunctionDefStrings(void) {
    return &kDefinitionList;
}

UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UFGetFunctionTemplates(void) {
    return &kTemplateList;
}

UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UFGetFunctionExamples(void) {
    return &kExampleList;
}

UF_EXPORT const char* UF_CALLCONV UFErrorRecovery(HostParameterBlock* block, int32_t) {
    return ErrorMessageText(block->returnValue.errorNumber & 0xFFFF);
}

UF_EXPORT void UF_CALLCONV UFStartJob(int32_t) {}

// The same body under the second name.
UF_EXPORT void UF_CALLCONV UFEndJob(int32_t) __attribute__((alias("UFStartJob")));

UF_EXPORT int UF_CALLCONV UFTerminate(void) {
    return kEntryOk;
}

UF_EXPORT int UF_CALLCONV Zentrik_PDF417Encode_Set(HostParameterBlock* block) {
    return EncodeSetCommon(block, 1);
}

UF_EXPORT int UF_CALLCONV Zentrik_PDF417CompactEncode_Set(HostParameterBlock* block) {
    return EncodeSetCommon(block, 0);
}

UF_EXPORT int UF_CALLCONV Zentrik_PDF417_Get(HostParameterBlock* block) {
    return GetNextPiece(block);
}
