#include "configurator/core/inputscale.h"

namespace config {

namespace {
constexpr int kFullScalePosition = 255;
constexpr int kHighRangeInputs = 2; // inputs 1 and 2 measure up to 15 V
constexpr double kHighRangeVolts = 15;
constexpr double kLowRangeVolts = 5;
} // namespace

double InputFullScaleVolts(int inputRecord) {
    return inputRecord >= 0 && inputRecord < kHighRangeInputs ? kHighRangeVolts : kLowRangeVolts;
}

double ScaledPosition(int position, bool volts, int inputRecord) {
    const double factor = volts ? InputFullScaleVolts(inputRecord) : 100.0;
    return position * factor / kFullScalePosition;
}

ZoneColour CurrentValueColour(int level, int p, int lo, int hi, ZoneColour remembered) {
    const ZoneColour red = ZoneColour::Red, face = ZoneColour::ButtonFace;
    switch (level) {
    case 0: // low or high
        return (p <= lo || p >= hi) ? red : face;
    case 1: // low
        return p <= lo ? red : face;
    case 2: // free, between the barriers
        return (lo <= p && p <= hi) ? red : face;
    case 3: // high
        return p >= hi ? red : face;
    case 4: // low with hysteresis: between the barriers the last state holds
        return p <= lo ? red : p >= hi ? face : remembered;
    case 5: // high with hysteresis
        return p >= hi ? red : p <= lo ? face : remembered;
    default:
        return remembered;
    }
}

} // namespace config
