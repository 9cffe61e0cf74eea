// Numbers as the "C" locale writes and reads them, whatever locale the process runs in: a full
// stop before the decimals and no digit grouping. Qt sets the C library's locale from the user's
// at start, so plain printf and strtod would write and read "8,90" under a German locale.
#pragma once

#include <string>

// printf formatting in the "C" locale.
std::string FormatClassic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod in the "C" locale: the leading number of the text, 0 when there is none.
double ParseClassicDouble(const char* text);
