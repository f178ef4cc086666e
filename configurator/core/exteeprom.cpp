/*
 * Gives named access to the text fields of the names block and writes the factory names. Each
 * field is found by ByteOffset from its group and record, then passed to the shared text reader or
 * writer.
 */
#include "configurator/core/exteeprom.h"

#include "configurator/core/layout.h"

namespace Exteeprom {

using config::FieldId;

namespace {
uint8_t* At(NamesBlock& b, FieldId id, int record) {
    return b.data() + config::ByteOffset(id, record);
}
const uint8_t* At(const NamesBlock& b, FieldId id, int record) {
    return b.data() + config::ByteOffset(id, record);
}
} // namespace

void SetDefaults(NamesBlock& b) {
    // Zeroing first means that bytes no field covers (248 to 255) start out as 0.
    b.bytes.fill(0);
    for (int k = 0; k < config::RecordCount(FieldId::InputName); ++k) {
        SetInputName(b, k, "SENSOR" + std::to_string(k + 1));
        SetActiveStateName(b, k, "ON");
        SetPassiveStateName(b, k, "OFF");
    }
    for (int j = 0; j < config::RecordCount(FieldId::OutputName); ++j)
        SetOutputName(b, j, j < 2 ? "RELE" + std::to_string(j + 1) : "OUT" + std::to_string(j - 1));
}

std::string GetInputName(const NamesBlock& b, int input) {
    // input selects the record: the name is at 24 * input, the active state name 8 bytes later and
    // the passive state name 16 bytes later. An index outside 0 to 7 trips the assertion in
    // ByteOffset.
    return config::ReadText(At(b, FieldId::InputName, input));
}
void SetInputName(NamesBlock& b, int input, std::string_view text) {
    config::WriteText(At(b, FieldId::InputName, input), text);
}
std::string GetActiveStateName(const NamesBlock& b, int input) {
    return config::ReadText(At(b, FieldId::ActiveStateName, input));
}
void SetActiveStateName(NamesBlock& b, int input, std::string_view text) {
    config::WriteText(At(b, FieldId::ActiveStateName, input), text);
}
std::string GetPassiveStateName(const NamesBlock& b, int input) {
    return config::ReadText(At(b, FieldId::PassiveStateName, input));
}
void SetPassiveStateName(NamesBlock& b, int input, std::string_view text) {
    config::WriteText(At(b, FieldId::PassiveStateName, input), text);
}
std::string GetOutputName(const NamesBlock& b, int output) {
    return config::ReadText(At(b, FieldId::OutputName, output));
}
void SetOutputName(NamesBlock& b, int output, std::string_view text) {
    config::WriteText(At(b, FieldId::OutputName, output), text);
}

} // namespace Exteeprom
