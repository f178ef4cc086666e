#pragma once
// The alarm-zone display of an input page: the full scale of an input in
// volts, a barrier or present value in volts or percent, and the colour of
// the present value against the alarm zone.

namespace config {

// Full scale of input record 0 to 7 in volts: 15 V for inputs 1 and 2, 5 V
// for the others (and for anything that is not an input record).
double InputFullScaleVolts(int inputRecord);

// A position 0 to 255 in volts (full scale of the input) or in percent.
double ScaledPosition(int position, bool volts, int inputRecord);

// Colour of the present value: red inside the alarm zone, the button face
// outside it.
enum class ZoneColour { ButtonFace, Red };

// The colour for present value p, barriers lo and hi and the active level
// item 0 to 5; the two hysteresis levels keep the remembered colour between
// the barriers, and no level (-1 or unknown) keeps it always.
ZoneColour CurrentValueColour(int level, int p, int lo, int hi, ZoneColour remembered);

} // namespace config
