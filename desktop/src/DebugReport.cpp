/*
 * Each report goes first to standard error and then to at most one observer, held in a
 * function-local static so it exists before any call. Installing an observer swaps it in and hands
 * back the old one. Length-unit misuse joins this path only when reports are built in.
 */
#include "DebugReport.h"

#include <quarry/lengthunits/LengthUnits.h>

#include <cstdio>
#include <utility>

namespace {

std::function<void(const DebugReportEntry&)>& Observer() {
    static std::function<void(const DebugReportEntry&)> observer;
    return observer;
}

} // namespace

void QuarryDebugReport(const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s(%d) : Assertion failed: %s\n", file, line, message);
    if (Observer())
        Observer()(DebugReportEntry{file, line, message});
}

std::function<void(const DebugReportEntry&)>
SetDebugReportObserver(std::function<void(const DebugReportEntry&)> observer) {
    return std::exchange(Observer(), std::move(observer));
}

void InstallLengthUnitsDebugReport() {
    if (kDebugReportsBuiltIn)
        SetLengthUnitsMisuseObserver(&QuarryDebugReport);
}
