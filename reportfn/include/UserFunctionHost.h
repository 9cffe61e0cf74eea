/*
 * The report host's user function library interface, version 5, as this library sees it: the
 * structures it hands to the host or receives from it, and the entry points the host looks up by
 * name.
 *
 * Layout: every structure uses 2-byte packing. In the 32-bit build pointers are 4 bytes and the
 * offsets are those the host expects (checked below); the 64-bit build keeps the same field order
 * with native pointers, so fields after a pointer move accordingly. Fields named hostReserved
 * belong to the host; the library never reads or writes them.
 *
 * Ownership: the three lists returned by UF5GetFunctionDefStrings, UFGetFunctionTemplates and
 * UFGetFunctionExamples, and every text returned by UFErrorRecovery, are constant data of the
 * library; the host neither frees nor changes them. A HostParameterBlock, its parameter list and
 * the result buffer of a String function belong to the host and are only used during the call.
 *
 * Numbers cross this interface as hundredths: a numeric parameter of 300.0 means 3, and a numeric
 * result of 3 is written as 300.0.
 */
#ifndef QUARRY_USERFUNCTIONHOST_H
#define QUARRY_USERFUNCTIONHOST_H

#include <stddef.h>
#include <stdint.h>

/* The host's calling convention for every entry point; on this platform the C convention. */
#define UF_CALLCONV

#pragma pack(push, 2)

struct HostParameterBlock;

/* A formula function: takes the host's parameter block, returns a status (see below). */
typedef int(UF_CALLCONV* FormulaFunction)(struct HostParameterBlock* block);

/* One entry of the definition list; the list ends with an entry whose fields are all zero. */
struct FunctionDefinition {
    const char* definition;   /* "Number Name (String, Number)" */
    FormulaFunction function; /* the export that implements it */
    uint32_t reserved1;       /* 0 */
    uint32_t reserved2;       /* 0 */
};

/* The header of the definition list, and of the template and example lists. */
struct FunctionDefinitionList {
    uint16_t headerSize; /* the size of this header in bytes */
    union {
        const struct FunctionDefinition* definitions; /* definition list */
        const char* const* texts;                     /* template and example lists, null-ended */
    } first;
};

/* The return value of a formula function, at offset 2 of the parameter block. */
union HostReturnValue {
    double number;       /* a Number function's result, in hundredths */
    char* text;          /* a String function's result buffer, room for 254 characters and a NUL */
    int32_t errorNumber; /* after a failure (status -1): the error number for UFErrorRecovery */
};

/* The value of one parameter, at offset 12 of a HostParameter in the 32-bit layout. */
union HostParameterValue {
    double number;    /* a Number parameter, in hundredths */
    const char* text; /* a String parameter, NUL-terminated */
};

/* One element of the host's parameter list. */
struct HostParameter {
    uint16_t hostReserved0;
    struct HostParameter* next; /* the next element, or null */
    uint8_t hostReserved1[6];
    union HostParameterValue value;
};

/* The block the host passes to every formula function and to UFErrorRecovery. */
struct HostParameterBlock {
    uint16_t hostReserved0;
    union HostReturnValue returnValue;
    uint8_t hostReserved1[16];
    struct HostParameter* parameters; /* the first parameter, or null */
};

#pragma pack(pop)

#ifdef __cplusplus
static_assert(offsetof(FunctionDefinitionList, first) == 2, "list header: first entry at 2");
static_assert(offsetof(HostParameterBlock, returnValue) == 2, "parameter block: return value at 2");
static_assert(sizeof(HostReturnValue) == 8, "return value: 8 bytes");
static_assert(offsetof(HostParameterBlock, parameters) == 26, "parameter block: parameters at 26");
static_assert(offsetof(HostParameter, next) == 2, "parameter: next at 2");
#if UINTPTR_MAX == 0xFFFFFFFFu
/* The host's 32-bit layout, byte for byte. */
static_assert(sizeof(FunctionDefinitionList) == 6, "list header: 6 bytes");
static_assert(sizeof(FunctionDefinition) == 16, "definition entry: 16 bytes");
static_assert(offsetof(FunctionDefinition, definition) == 0, "definition entry: string at 0");
static_assert(offsetof(FunctionDefinition, function) == 4, "definition entry: function at 4");
static_assert(offsetof(FunctionDefinition, reserved1) == 8, "definition entry: zero word at 8");
static_assert(offsetof(FunctionDefinition, reserved2) == 12, "definition entry: zero word at 12");
static_assert(offsetof(HostParameter, value) == 12, "parameter: value at 12");
static_assert(sizeof(HostParameterValue) == 8, "parameter value: 8 bytes");
#else
static_assert(offsetof(HostParameter, value) == 16, "parameter: value after the native next pointer");
#endif
#endif

/* Status values of the formula functions. */
#define UF_STATUS_OK 0
#define UF_STATUS_FAILED (-1)    /* the error number is in the return value field */
#define UF_STATUS_NO_BUFFER 1    /* the calling thread has no buffer; no error number */
#define UF_STATUS_MISSING_TEXT 6 /* the Set functions' text parameter is missing; no error number */

/* The interface version this library implements and requires. */
#define UF_INTERFACE_VERSION 0x500

/* The entry points, looked up by name ("UF5Initialize", ...). */
typedef int(UF_CALLCONV* UF5InitializeFunction)(int32_t hostVersion);
typedef uint16_t(UF_CALLCONV* UFGetVersionFunction)(void);
typedef const struct FunctionDefinitionList*(UF_CALLCONV* UFGetListFunction)(void);
typedef const char*(UF_CALLCONV* UFErrorRecoveryFunction)(struct HostParameterBlock* block, int32_t unused);
typedef void(UF_CALLCONV* UFJobFunction)(int32_t unused);
typedef int(UF_CALLCONV* UFTerminateFunction)(void);

#endif
