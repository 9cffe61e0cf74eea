#include <quarry/lengthunits/LengthUnits.h>

#include <quarry/lengthunits/ClassicNumbers.h>

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <atomic>
#include <locale>
#include <new>
#include <string>

namespace {

// The name under which misuse is reported.
const char kSourceName[] = "units";

// Atomic, as the functions may run on any thread while a program installs its observer.
std::atomic<LengthUnitsMisuseObserver> g_misuseObserver{nullptr};

void ReportMisuse(int line, const char* message) {
    if (const LengthUnitsMisuseObserver observer = g_misuseObserver.load())
        observer(kSourceName, line, message);
}

struct UnitPattern {
    const char* expression;
    UnitType unit;
};

// Tried in this order; the unit group is optional, so a plain number matches the first one and
// reads as mils. Only blanks may stand between the number and the unit word.
const UnitPattern kUnitPatterns[] = {
    {"([-+]?[0-9]*\\.?[0-9]+) *(mils|mil)?", UNIT_MILS},
    {"([-+]?[0-9]*\\.?[0-9]+) *(hm|high metric|himetric)?", UNIT_HIMETRIC},
    {"([-+]?[0-9]*\\.?[0-9]+) *(mm|milimeter)?", UNIT_MM},
    {"([-+]?[0-9]*\\.?[0-9]+) *(cm|centimeter)?", UNIT_CM},
    {"([-+]?[0-9]*\\.?[0-9]+) *(pt|point|points)?", UNIT_POINT},
    {"([-+]?[0-9]*\\.?[0-9]+) *(in|inch)?", UNIT_INCH},
};

struct ConversionRoute {
    int32_t from;
    int32_t to;
    float factor;
};

// Every ordered pair of two different codes 0 to 5, by source and then by target. Each factor is
// the reciprocal of its reverse route within single precision.
const ConversionRoute kConversionRoutes[] = {
    {UNIT_MILS, UNIT_HIMETRIC, 2.54f},
    {UNIT_MILS, UNIT_MM, 0.0254f},
    {UNIT_MILS, UNIT_CM, 0.00254f},
    {UNIT_MILS, UNIT_POINT, 0.072000004f},
    {UNIT_MILS, UNIT_INCH, 0.001f},
    {UNIT_HIMETRIC, UNIT_MILS, 0.39370078f},
    {UNIT_HIMETRIC, UNIT_MM, 0.01f},
    {UNIT_HIMETRIC, UNIT_CM, 0.001f},
    {UNIT_HIMETRIC, UNIT_POINT, 0.028346458f},
    {UNIT_HIMETRIC, UNIT_INCH, 0.00039370082f},
    {UNIT_MM, UNIT_MILS, 39.37008f},
    {UNIT_MM, UNIT_HIMETRIC, 100.0f},
    {UNIT_MM, UNIT_CM, 0.1f},
    {UNIT_MM, UNIT_POINT, 2.8346457f},
    {UNIT_MM, UNIT_INCH, 0.03937008f},
    {UNIT_CM, UNIT_MILS, 393.7008f},
    {UNIT_CM, UNIT_HIMETRIC, 1000.0f},
    {UNIT_CM, UNIT_MM, 10.0f},
    {UNIT_CM, UNIT_POINT, 28.346457f},
    {UNIT_CM, UNIT_INCH, 0.39370078f},
    {UNIT_POINT, UNIT_MILS, 13.888889f},
    {UNIT_POINT, UNIT_HIMETRIC, 35.27778f},
    {UNIT_POINT, UNIT_MM, 0.35277778f},
    {UNIT_POINT, UNIT_CM, 0.035277776f},
    {UNIT_POINT, UNIT_INCH, 0.013888889f},
    {UNIT_INCH, UNIT_MILS, 1000.0f},
    {UNIT_INCH, UNIT_HIMETRIC, 2540.0f},
    {UNIT_INCH, UNIT_MM, 25.4f},
    {UNIT_INCH, UNIT_CM, 2.54f},
    {UNIT_INCH, UNIT_POINT, 72.0f},
};

} // namespace

bool ParseMeasurement(const char* text, float* result, UnitType* unit_type) {
    if (unit_type == nullptr)
        ReportMisuse(__LINE__, "unit_type");
    if (result == nullptr)
        ReportMisuse(__LINE__, "result");
    if (unit_type == nullptr || result == nullptr)
        return false;
    *unit_type = UNIT_UNKNOWN;
    *result = 0.0f;
    if (text == nullptr)
        return false;

    std::string trimmed(text);
    boost::algorithm::trim(trimmed, std::locale::classic());
    *result = static_cast<float>(ParseClassicDouble(trimmed.c_str()));

    try {
        for (const UnitPattern& pattern : kUnitPatterns) {
            const boost::regex expression(pattern.expression, boost::regex::perl | boost::regex::icase);
            if (boost::regex_match(trimmed, expression)) {
                *unit_type = pattern.unit;
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory that runs out says nothing of the text: the caller must not take it for a text
        // that matches no unit.
        throw;
    } catch (const std::exception&) {
        // A text too complex for the matcher matches nothing.
    }
    return false;
}

float ConvertUnits(float value, UnitType from, UnitType to) {
    if (from == UNIT_UNKNOWN || from == to)
        return value;
    for (const ConversionRoute& route : kConversionRoutes) {
        if (route.from == from && route.to == to)
            return value * route.factor;
    }
    ReportMisuse(__LINE__, "no conversion route is defined. ");
    return value;
}

LengthUnitsMisuseObserver SetLengthUnitsMisuseObserver(LengthUnitsMisuseObserver observer) {
    return g_misuseObserver.exchange(observer);
}
