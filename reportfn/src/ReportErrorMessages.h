// The error numbers the formula functions leave for the host, and their texts.
#pragma once

namespace vantrel2::reportfn {

enum ErrorNumber : int {
    kErrorNone = 0,
    kErrorDataInvalid = 1,   // the Set functions: the encoder refused the data or the string is too long
    kErrorOutOfSequence = 2, // Get before any successful Set on the thread
    kErrorBadAllocation = 3, // memory ran out inside a formula function
};

// The texts by error number, 0 to 3.
extern const char* const ErrorMessages[4];

// The text the host is given for an error number outside 0 to 3.
extern const char kUnknownErrorMessage[];

// The text of `number`; kUnknownErrorMessage for a number outside the table.
const char* ErrorMessageText(int number);

} // namespace vantrel2::reportfn
