// Debug assertion reports of the desktop program's internal operations: misuse of an operation
// (a missing out-parameter, a conversion without a route, a version reader that holds nothing) is
// reported here, after which the operation returns its neutral result. Builds without debug
// checks (release builds of the program) do not compile the reports in at all. The length units,
// a library of their own, report only to an observer that a program installs.
#pragma once

#include <functional>
#include <string>

// One report: the source file's short name, the line and the failed condition or message.
struct DebugReportEntry {
    std::string file;
    int line;
    std::string message;
};

// Writes the report to standard error ("file(line) : Assertion failed: message") and hands it to
// the installed observer, if any.
void QuarryDebugReport(const char* file, int line, const char* message);

// Installs an observer of reports (tests count them); an empty function removes it. Returns the
// previous observer.
std::function<void(const DebugReportEntry&)>
SetDebugReportObserver(std::function<void(const DebugReportEntry&)> observer);

// In a build with debug checks, installs QuarryDebugReport as the length units' misuse observer;
// otherwise does nothing, and their misuse stays silent. The program calls it once at start.
void InstallLengthUnitsDebugReport();

#if defined(QUARRY_DEBUG_CHECKS)
// Whether this build raises the reports at all.
inline constexpr bool kDebugReportsBuiltIn = true;
#define QUARRY_ASSERT_REPORT(file, condition, message)                                                       \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            QuarryDebugReport(file, __LINE__, message);                                                      \
    } while (0)
#else
inline constexpr bool kDebugReportsBuiltIn = false;
#define QUARRY_ASSERT_REPORT(file, condition, message)                                                       \
    do {                                                                                                     \
    } while (0)
#endif

// The number of reports that `failedChecks` failed checks raise in this build.
constexpr int DebugReportsRaised(int failedChecks) {
    return kDebugReportsBuiltIn ? failedChecks : 0;
}
