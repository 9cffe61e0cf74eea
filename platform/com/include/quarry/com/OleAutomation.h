// OLE Automation: BSTR, VARIANT, IDispatch, ITypeInfo, ITypeLib and per-thread error information.
//
// Ownership: a BSTR is a UTF-16 string with a 32-bit byte-length prefix; whoever receives one
// frees it with SysFreeString. VariantClear frees what a VARIANT owns (its BSTR, its reference on
// an IUnknown/IDispatch), never what a VT_BYREF variant points to. GetErrorInfo hands the thread's
// error object to the caller (one reference) and clears it.
#pragma once

#include <quarry/com/ComBase.h>

struct IDispatch;
struct ITypeInfo;
struct ITypeLib;
struct ITypeComp;
struct IRecordInfo;
// Declared only: parray in VARIANT stays an opaque pointer, and this header declares no array
// service.
struct SAFEARRAY;

// Variant types.
enum VARENUM : VARTYPE {
    // VT_EMPTY is zero, so a VARIANT whose bytes are all zero reads as empty.
    VT_EMPTY = 0,
    // Unlike VT_EMPTY, VT_NULL is a value in its own right; VariantChangeType accepts it only as a
    // source.
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    // VT_ARRAY and VT_BYREF are flag bits ORed onto a base type; for example, VT_ARRAY|VT_BSTR is
    // 0x2008 and VT_BYREF|VT_I4 is 0x4003.
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    // vt & VT_TYPEMASK strips the flag bits: 0x4003 & 0x0FFF gives 3, VT_I4, which tells a
    // by-reference variant which pointer member to read (here plVal).
    VT_TYPEMASK = 0x0FFF,
};

// A tagged value. Only the members of the types this runtime handles are named.
struct VARIANT {
    // Selects which union member is live; every reader must check it before touching the union.
    VARTYPE vt;
    // The three reserved WORDs bring the fields before the union to 8 bytes, so the union starts
    // at offset 8, which suits any member alignment up to 8.
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        // Used with VT_BYREF|VT_VARIANT: it points at another VARIANT rather than holding one.
        VARIANT* pvarVal;
        void* byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        ULONG* pulVal;
        INT* pintVal;
        UINT* puintVal;
        // pvRecord and pRecInfo are filled together: the record's data and the IRecordInfo that
        // describes it.
        struct {
            void* pvRecord;
            IRecordInfo* pRecInfo;
        } record;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// These accessors read the member directly and never look at vt, so the caller must pick the one
// that matches V_VT.
#define V_VT(v) ((v)->vt)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI1(v) ((v)->bVal)
#define V_UI4(v) ((v)->ulVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_ERROR(v) ((v)->scode)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_BYREF(v) ((v)->byref)

// Arguments of IDispatch::Invoke: rgvarg holds the arguments in reverse order (last first).
struct DISPPARAMS {
    // With cArgs entries, rgvarg[0] is the last argument: for f(a, b, c), rgvarg[0] is c and
    // rgvarg[2] is a.
    VARIANTARG* rgvarg;
    // Holds cNamedArgs DISPIDs that name the first cNamedArgs entries of rgvarg; a property put
    // passes DISPID_PROPERTYPUT here for the new value.
    DISPID* rgdispidNamedArgs;
    // Counts every argument, named ones included, so cNamedArgs must not exceed it.
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    // Filled by Invoke when it returns DISP_E_EXCEPTION; under the Automation convention exactly
    // one of wCode and scode is nonzero.
    WORD wCode;
    WORD wReserved;
    // The three BSTRs belong to whoever receives the EXCEPINFO, and that receiver frees each one
    // with SysFreeString.
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    // When it is non-null, the receiver calls it with this EXCEPINFO to fill the remaining fields
    // before reading them.
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Invoke flags.
inline constexpr WORD DISPATCH_METHOD = 0x1;
// These flags combine by OR: a call that may be either a property get or a method passes
// DISPATCH_METHOD|DISPATCH_PROPERTYGET = 0x3.
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// Dispatch identifiers of general meaning.
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
// DISPID_PROPERTYPUT goes in rgdispidNamedArgs to mark the assigned value, not in Invoke's
// dispIdMember.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
// Names the member that returns an enumerator over a collection.
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr DISPID DISPID_CONSTRUCTOR = -6;
inline constexpr DISPID DISPID_DESTRUCTOR = -7;
// MEMBERID_NIL shares -1 with DISPID_UNKNOWN; ITypeInfo calls such as GetDocumentation take it to
// mean the type itself rather than one of its members.
inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;
// Stock properties of controls.
inline constexpr DISPID DISPID_AUTOSIZE = -500;
// Stock properties run from -500 downward and ambient ones from -701 downward, so a DISPID's range
// tells which set it belongs to.
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_BACKSTYLE = -502;
inline constexpr DISPID DISPID_BORDERCOLOR = -503;
inline constexpr DISPID DISPID_BORDERSTYLE = -504;
inline constexpr DISPID DISPID_BORDERWIDTH = -505;
inline constexpr DISPID DISPID_DRAWMODE = -507;
inline constexpr DISPID DISPID_DRAWSTYLE = -508;
inline constexpr DISPID DISPID_DRAWWIDTH = -509;
inline constexpr DISPID DISPID_FILLCOLOR = -510;
inline constexpr DISPID DISPID_FILLSTYLE = -511;
inline constexpr DISPID DISPID_FONT = -512;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_HWND = -515;
inline constexpr DISPID DISPID_TABSTOP = -516;
inline constexpr DISPID DISPID_TEXT = -517;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_BORDERVISIBLE = -519;
inline constexpr DISPID DISPID_APPEARANCE = -520;
inline constexpr DISPID DISPID_MOUSEPOINTER = -521;
inline constexpr DISPID DISPID_MOUSEICON = -522;
inline constexpr DISPID DISPID_PICTURE = -523;
inline constexpr DISPID DISPID_VALID = -524;
inline constexpr DISPID DISPID_READYSTATE = -525;
// Ambient properties a container answers.
inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
inline constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr DISPID DISPID_AMBIENT_SCALEUNITS = -707;
inline constexpr DISPID DISPID_AMBIENT_TEXTALIGN = -708;
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
inline constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
inline constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
inline constexpr DISPID DISPID_AMBIENT_SUPPORTSMNEMONICS = -714;
inline constexpr DISPID DISPID_AMBIENT_AUTOCLIP = -715;
inline constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;

// Type-description structures (the members this runtime fills).
enum TYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
    TKIND_MAX = 8,
};
enum SYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };
enum FUNCKIND {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL = 1,
    FUNC_NONVIRTUAL = 2,
    FUNC_STATIC = 3,
    FUNC_DISPATCH = 4
};
enum INVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum CALLCONV {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL = 2,
    // CC_PASCAL and CC_MSCPASCAL share the value 2, so a switch on CALLCONV can have only one case
    // label for the pair.
    CC_PASCAL = 2,
    CC_MACPASCAL = 3,
    CC_STDCALL = 4
};
enum DESCKIND { DESCKIND_NONE = 0, DESCKIND_FUNCDESC = 1, DESCKIND_VARDESC = 2, DESCKIND_TYPECOMP = 3 };

// Type flags (TYPEATTR::wTypeFlags).
inline constexpr WORD TYPEFLAG_FAPPOBJECT = 0x1;
// The flag sets below combine by OR; for example, a dual, creatable type has wTypeFlags 0x40|0x2 =
// 0x42.
inline constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
inline constexpr WORD TYPEFLAG_FLICENSED = 0x4;
inline constexpr WORD TYPEFLAG_FPREDECLID = 0x8;
inline constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
inline constexpr WORD TYPEFLAG_FCONTROL = 0x20;
inline constexpr WORD TYPEFLAG_FDUAL = 0x40;
inline constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
// Implemented-type flags (ITypeInfo::GetImplTypeFlags).
inline constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
// For a coclass's implemented interfaces, FDEFAULT|FSOURCE = 0x3 marks the default event
// interface.
inline constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
inline constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;
// Function flags (FUNCDESC::wFuncFlags).
inline constexpr WORD FUNCFLAG_FRESTRICTED = 0x1;
inline constexpr WORD FUNCFLAG_FSOURCE = 0x2;
inline constexpr WORD FUNCFLAG_FBINDABLE = 0x4;
inline constexpr WORD FUNCFLAG_FREQUESTEDIT = 0x8;
inline constexpr WORD FUNCFLAG_FDISPLAYBIND = 0x10;
inline constexpr WORD FUNCFLAG_FDEFAULTBIND = 0x20;
inline constexpr WORD FUNCFLAG_FHIDDEN = 0x40;
// Parameter flags (PARAMDESC::wParamFlags).
inline constexpr USHORT PARAMFLAG_NONE = 0x0;
inline constexpr USHORT PARAMFLAG_FIN = 0x1;
inline constexpr USHORT PARAMFLAG_FOUT = 0x2;
inline constexpr USHORT PARAMFLAG_FLCID = 0x4;
// An [out, retval] parameter carries FOUT|FRETVAL = 0x2|0x8 = 0xA; a dispatch caller sees it as
// the return value.
inline constexpr USHORT PARAMFLAG_FRETVAL = 0x8;
inline constexpr USHORT PARAMFLAG_FOPT = 0x10;
inline constexpr USHORT PARAMFLAG_FHASDEFAULT = 0x20;
// Library flags (TLIBATTR::wLibFlags).
inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;

struct TYPEDESC {
    union {
        // lptdesc is live when vt is VT_PTR or VT_SAFEARRAY and points at the element type;
        // hreftype is live when vt is VT_USERDEFINED and goes to ITypeInfo::GetRefTypeInfo.
        TYPEDESC* lptdesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};
struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};
struct PARAMDESC {
    // Points at default-value data only when wParamFlags has PARAMFLAG_FHASDEFAULT.
    void* pparamdescex;
    USHORT wParamFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    // cFuncs, cVars and cImplTypes bound the index passed to GetFuncDesc, GetVarDesc and
    // GetRefTypeOfImplType or GetImplTypeFlags; valid indexes run from 0 to the count minus one.
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    // Holds cParams entries, one for each parameter; elemdescFunc below describes the return type.
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    // The function's byte offset in the virtual table, for FUNC_VIRTUAL and FUNC_PUREVIRTUAL
    // functions.
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
// Declared only; GetVarDesc and ReleaseVarDesc pass it by pointer without its members being
// visible here.
struct VARDESC;
// Returned by ITypeLib::GetLibAttr and handed back through ReleaseTLibAttr.
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // rgszNames[0] is the member name and the rest are its parameter names; rgDispId gets one
    // DISPID for each of the cNames names, and riid is passed as IID_NULL.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                    DISPID* rgDispId) = 0;
    // wFlags takes the DISPATCH_ values; puArgErr reports the index into rgvarg of a failing
    // argument, so that index counts from the last argument.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};
using LPDISPATCH = IDispatch*;

// {00020401-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeInfo = {
    0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct ITypeInfo : IUnknown {
    // Each description from GetTypeAttr, GetFuncDesc or GetVarDesc goes back through the matching
    // Release method at the end of this interface, on the same ITypeInfo.
    virtual HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    // Fills up to cMaxNames BSTRs (the member name, then its parameter names) and sets *pcNames to
    // the number written; the caller frees each one with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                               UINT* pcNames) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName,
                                                  BSTR* pBstrName, WORD* pwOrdinal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};

// {00020402-0000-0000-C000-000000000046}
inline constexpr IID IID_ITypeLib = {
    0x00020402, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct ITypeLib : IUnknown {
    // Unlike IDispatch::GetTypeInfoCount, this returns the count directly rather than an HRESULT;
    // GetTypeInfo takes indexes from 0 up to the count minus one.
    virtual UINT STDMETHODCALLTYPE GetTypeInfoCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) = 0;
    // *pcFound is both input and output: on entry it gives the capacity of ppTInfo and rgMemId,
    // and on return how many matches were stored.
    virtual HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo,
                                               MEMBERID* rgMemId, USHORT* pcFound) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};

// {00020403-0000-0000-C000-000000000046}; declared only (no binding service here).
inline constexpr IID IID_ITypeComp = {
    0x00020403, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// {1CF2B120-547D-101B-8E65-08002B2BD119}
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// Each getter hands out a BSTR that the caller frees.
struct IErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) = 0;
};

// {22F03340-547D-101B-8E65-08002B2BD119}
inline constexpr IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// Fill the object through this interface, then query it for IErrorInfo and pass that to
// SetErrorInfo.
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) = 0;
};

// {DF0B3D60-548F-101B-8E65-08002B2BD119}
inline constexpr IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// S_OK for riid tells a caller that, after a failure in that interface, the thread's error object
// describes that failure and is worth reading with GetErrorInfo.
struct ISupportErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
// These are ORed into the flags argument of VariantChangeType and VariantChangeTypeEx.
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x4;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

extern "C" {

// BSTR services. The Len forms copy exactly the given count (a null source gives zeros); every
// BSTR is followed by a NUL. They return null when memory runs out or the length is too large.
QUARRY_PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
// Copies exactly length OLECHARs, embedded NULs included: SysAllocStringLen(L"hello", 3) holds
// "hel", SysStringLen gives 3 and the prefix holds 6 bytes.
QUARRY_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Takes a byte count and copies that many bytes as given, so the resulting byte length need not be
// even.
QUARRY_PLATFORM_API BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
QUARRY_PLATFORM_API void SysFreeString(BSTR text);
// SysStringLen reads the prefix and reports OLECHARs, while SysStringByteLen reports bytes: for a
// three-character BSTR they give 3 and 6.
QUARRY_PLATFORM_API UINT SysStringLen(BSTR text);
QUARRY_PLATFORM_API UINT SysStringByteLen(BSTR text);
// Replace *target with a copy of text; TRUE on success (the old string is freed), else FALSE.
QUARRY_PLATFORM_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
QUARRY_PLATFORM_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);

// VARIANT services. VariantChangeType converts between VT_EMPTY, VT_NULL (source only), VT_I1,
// VT_I2, VT_I4, VT_INT, VT_UI1, VT_UI2, VT_UI4, VT_UINT, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_ERROR,
// VT_UNKNOWN, VT_DISPATCH (a dispatch source gives its DISPID_VALUE property unless
// VARIANT_NOVALUEPROP) and reads through VT_BYREF sources. Numbers round half to even; values out
// of range give DISP_E_OVERFLOW, unconvertible values DISP_E_TYPEMISMATCH, memory running out
// E_OUTOFMEMORY (dest unchanged). dest may be source.
QUARRY_PLATFORM_API void VariantInit(VARIANT* variant);
// VariantClear frees whatever vt says the variant owns, so a fresh VARIANT must first go through
// VariantInit; on uninitialized bytes it would act on an arbitrary vt.
QUARRY_PLATFORM_API HRESULT VariantClear(VARIANT* variant);
QUARRY_PLATFORM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// VariantCopyInd reads through a VT_BYREF source, so dest gets its own copy of the pointed-to
// value instead of the pointer.
QUARRY_PLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);
// Worked numbers: VT_R8 2.5 to VT_I4 gives 2 and 3.5 gives 4 (round half to even); VT_I4 70000 to
// VT_I2 gives DISP_E_OVERFLOW, since VT_I2 holds -32768 to 32767.
QUARRY_PLATFORM_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags,
                                              VARTYPE type);
// lcid is accepted, but this runtime formats numbers the same way for every locale, so lcid does
// not change the result.
QUARRY_PLATFORM_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT flags,
                                                VARTYPE type);

// Error information of the calling thread. SetErrorInfo(0, null) clears it; SetErrorInfo returns
// E_OUTOFMEMORY, keeping nothing, when the thread has no memory for its first value. GetErrorInfo
// returns S_FALSE and null when there is none, otherwise hands the object over and clears the slot.
QUARRY_PLATFORM_API HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo);
// Replaces the calling thread's single slot, so a second SetErrorInfo before any GetErrorInfo
// leaves only the second object.
QUARRY_PLATFORM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);
// Because the slot is cleared, a second call in a row returns S_FALSE; the caller must Release the
// object it received.
QUARRY_PLATFORM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo);

} // extern "C"
