// Text crossing the control's COM boundary: BSTRs (UTF-16) to and from narrow strings in the
// thread's ANSI code page, the code page the encoder's data and the length texts are held in.
#pragma once

#include <quarry/com/OleAutomation.h>

#include <string>

namespace quarrywidget {

// The text of `text` up to its first NUL in the ANSI code page; characters the code page lacks
// become its default character. A null BSTR gives the empty text. Throws std::bad_alloc when
// memory runs out, also inside the conversion, which never passes for an empty text.
std::string NarrowFromBstr(BSTR text);

// A new BSTR holding `text` converted from the ANSI code page; null when it cannot be allocated.
// The caller frees it with SysFreeString.
BSTR BstrFromNarrow(const std::string& text);

// The UTF-16 form of an ANSI text, for error descriptions and registry replacements. Throws
// std::bad_alloc when memory runs out.
std::u16string WideFromNarrow(const std::string& text);

} // namespace quarrywidget
