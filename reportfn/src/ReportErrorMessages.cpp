/*
 * Maps each error number to a constant text; a number outside the four-entry table, negative ones
 * included, gets the unknown-error text.
 */
#include "ReportErrorMessages.h"

namespace vantrel2::reportfn {

const char* const ErrorMessages[4] = {
    "no error",
    "Data is invalid, or Data is too long",
    "Get/Set call is out of sequence",
    "bad allocation",
};

const char kUnknownErrorMessage[] = "unknown error";

const char* ErrorMessageText(int number) {
    if (number < 0 || number >= static_cast<int>(sizeof(ErrorMessages) / sizeof(ErrorMessages[0])))
        return kUnknownErrorMessage;
    return ErrorMessages[number];
}

} // namespace vantrel2::reportfn
