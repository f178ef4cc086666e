// The alarm-zone rules of an input page: scale of the barriers and the
// colour of the present value.

#include "configurator/core/inputscale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using config::ZoneColour;

TEST(InputScale, FullScaleAndScaledPositions) {
    const struct {
        int position;
        bool volts;
        int record;
        double expected;
    } cases[] = {
        {255, false, 2, 100}, {0, false, 0, 0},  {255, true, 2, 5},           {255, true, 0, 15},
        {255, true, 1, 15},   {255, true, 7, 5}, {128, true, 2, 640.0 / 255}, {128, false, 7, 12800.0 / 255},
        {255, true, -1, 5},   {255, true, 8, 5},
    };
    // A position from 0 to 255 is scaled to the full scale. In percent the full scale is 100. In
    // volts it is 15 for input records 0 and 1, and 5 for the others, including out-of-range -1
    // and 8. For example 128 in volts on record 2 gives 128 × 5 / 255 = 640 / 255.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(config::ScaledPosition(c.position, c.volts, c.record), c.expected)
            << c.position << (c.volts ? " V" : " %") << " input record " << c.record;
}

// Values in turn, with lo 50 and hi 200; 'r' red, 'f' button face.
TEST(InputScale, CurrentValueColourByLevel) {
    // Levels 0 to 3 decide from the value alone. Level 0 is red exactly at lo or hi, level 1 at or
    // below lo, level 2 between lo and hi inclusive, and level 3 at or above hi. Level 4 turns red
    // at or below lo and face at or above hi, and level 5 does the reverse. Between the limits,
    // levels 4 and 5 keep the previous colour. With levels -1 and 6, every value leaves the
    // starting colour unchanged.
    const struct {
        int level;
        std::vector<int> values;
        std::string colours;
        char start;
    } cases[] = {
        {0, {50, 51, 199, 200, 120}, "rffrf", 'f'},
        {1, {50, 51, 255}, "rff", 'r'},
        {2, {49, 50, 200, 201}, "frrf", 'r'},
        {3, {199, 200, 0}, "frf", 'r'},
        {4, {40, 120, 210, 120, 50}, "rrffr", 'f'},
        {5, {210, 120, 50, 120, 200}, "rrffr", 'f'},
        {4, {120}, "r", 'r'},
        {5, {120}, "f", 'f'},
        {-1, {0, 255}, "rr", 'r'},
        {6, {0, 255}, "ff", 'f'},
    };
    for (const auto& c : cases) {
        ZoneColour colour = c.start == 'r' ? ZoneColour::Red : ZoneColour::ButtonFace;
        for (size_t i = 0; i < c.values.size(); ++i) {
            // Each result is fed back as the previous colour for the next value, so a case checks
            // a sequence of values rather than independent ones.
            colour = config::CurrentValueColour(c.level, c.values[i], 50, 200, colour);
            EXPECT_EQ(colour == ZoneColour::Red ? 'r' : 'f', c.colours[i])
                << "level " << c.level << " value " << c.values[i];
        }
    }
}
