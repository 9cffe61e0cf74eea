// The program's debug report as the length units' misuse observer: reports in a build with debug
// checks, silence otherwise, as for the program's own operations.
#include "DebugReport.h"

#include <quarry/lengthunits/LengthUnits.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The number of reports each misuse raises must equal DebugReportsRaised(1) for this build. File
// tag and message are compared only when debug reports are built in and exactly one arrived.
TEST(DebugReportTest, LengthUnitsMisuseIsReportedInBuildsWithDebugChecks) {
    struct Case {
        const char* what;
        std::function<void()> misuse;
        const char* message;
    };
    float value = 0.0f;
    UnitType unit = UNIT_UNKNOWN;
    const Case cases[] = {
        {"no place for the unit", [&] { ParseMeasurement("20 mils", &value, nullptr); }, "unit_type"},
        {"no place for the value", [&] { ParseMeasurement("20 mils", nullptr, &unit); }, "result"},
        {"no route", [] { ConvertUnits(7.5f, UNIT_MILS, UNIT_UNKNOWN); }, "no conversion route is defined. "},
    };
    // The observer set before the test is taken out and kept, so the one
    // InstallLengthUnitsDebugReport sets is the only route for misuse. The kept observer is put
    // back once the cases are done.
    const LengthUnitsMisuseObserver previousObserver = SetLengthUnitsMisuseObserver(nullptr);
    InstallLengthUnitsDebugReport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DebugReportEntry> reports;
        const auto previous =
            SetDebugReportObserver([&reports](const DebugReportEntry& entry) { reports.push_back(entry); });
        c.misuse();
        // Restored straight after the misuse, while reports is still in scope, because the
        // capturing observer holds a reference to it.
        SetDebugReportObserver(previous);
        EXPECT_EQ(reports.size(), static_cast<size_t>(DebugReportsRaised(1)));
        if (kDebugReportsBuiltIn && reports.size() == 1) {
            EXPECT_EQ(reports[0].file, "units");
            EXPECT_EQ(reports[0].message, c.message);
        }
    }
    SetLengthUnitsMisuseObserver(previousObserver);
}

} // namespace
