// The text form of the registry's file (not exported): a header line, then keys and values one a
// line. A key line is "K " and the key's path from its root, names separated by '\'; the values
// of a key follow its line, each "V ", its name ("@" for the default value, else "=" and the
// name), its type in decimal and its data in hex. Names are percent-escaped UTF-8; a surrogate
// without its partner has no UTF-8 form and is written "%u" and four hex digits, so that every
// UTF-16 name comes back whole.
#pragma once

#include "RegistryKeys.h"

#include <string>

namespace quarry::com::registry {

inline constexpr const char* kFileHeader = "QUARRYREG1";

// The file's text of the tree below root: the header, then every key in name order.
std::string StoreText(const Key& root);

// How much of a file's text the store took in.
enum class Reading { Whole, Damaged, Unrecognised };

// Fills the empty tree below root from the file's text. Unrecognised when the text does not
// start with the header (a file of blank lines or none is an empty store). Lines may end in
// CR LF, as a Windows editor saves them, and blank lines (spaces and tabs at most) hold nothing,
// wherever they are. A line that does not parse makes the file damaged; the values after a key
// line that does not parse belong to no key.
Reading ParseStoreText(const std::string& text, Key& root);

enum class HeaderLine { Found, Absent, Unknown };

// Whether text, the start of a file, opens with the header line once the blank lines before it
// are dropped (which this does); Unknown while too little of the file is there to tell.
HeaderLine LookForHeader(std::string& text, bool wholeFile);

} // namespace quarry::com::registry
