// Calling a described member through its vtable slot (not exported).
#pragma once

#include "quarry/com/TypeLibDescription.h"

namespace quarry::com {

// Picks the member of members (memberCount) that memid and flags name, checks and converts the
// arguments, calls the member's slot on instance, and turns its retval into *result.
// DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_NONAMEDARGS, DISP_E_TYPEMISMATCH (with
// *argErr the argument's index in rgvarg), DISP_E_OVERFLOW; a failure of the member itself comes
// back as DISP_E_EXCEPTION with *excepInfo filled from the thread's error information when
// excepInfo is given, else as the member's HRESULT.
HRESULT InvokeDescribedMember(void* instance, const MemberDescription* members, UINT memberCount,
                              MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excepInfo, UINT* argErr);

} // namespace quarry::com
