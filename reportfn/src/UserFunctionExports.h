// The entry points the report host looks up by name in this library.
#pragma once

#include "UserFunctionHost.h"

#define UF_EXPORT extern "C" __attribute__((visibility("default")))

// 0 when the host's interface version is at least 0x500, else -1.
UF_EXPORT int UF_CALLCONV UF5Initialize(int32_t hostVersion);

// The interface version of this library, 0x500.
UF_EXPORT uint16_t UF_CALLCONV UFGetVersion(void);

// The definition, template and example lists (constant data of the library).
UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UF5GetFunctionDefStrings(void);
UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UFGetFunctionTemplates(void);
UF_EXPORT const FunctionDefinitionList* UF_CALLCONV UFGetFunctionExamples(void);

// The text of the error number that a failed formula function left in the low 16 bits of the
// block's return value field. The second argument is not read.
UF_EXPORT const char* UF_CALLCONV UFErrorRecovery(HostParameterBlock* block, int32_t unused);

// Job start and end: one shared body that does nothing.
UF_EXPORT void UF_CALLCONV UFStartJob(int32_t unused);
UF_EXPORT void UF_CALLCONV UFEndJob(int32_t unused);

// Nothing to tear down; returns 0.
UF_EXPORT int UF_CALLCONV UFTerminate(void);

// The formula functions. Set: (String text, Number rows, Number columns, Number securityLevel,
// Number aspectRatio, Number yHeight) -> Number pieces; Get: () -> String next piece.
UF_EXPORT int UF_CALLCONV Zentrik_PDF417Encode_Set(HostParameterBlock* block);
UF_EXPORT int UF_CALLCONV Zentrik_PDF417CompactEncode_Set(HostParameterBlock* block);
UF_EXPORT int UF_CALLCONV Zentrik_PDF417_Get(HostParameterBlock* block);
