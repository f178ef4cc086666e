/*
 * Fills and reads the connections block through the layout table's offsets and widths, so no byte
 * position appears here. SetDefaults zeroes the whole block before writing each record's phone and
 * wait times.
 */
#include "configurator/core/modemeeprom.h"

#include "configurator/core/layout.h"

namespace Modemeeprom {

using config::FieldId;

void SetDefaults(ConnectionsBlock& b) {
    b.bytes.fill(0);
    for (int c = 0; c < config::RecordCount(FieldId::Phone); ++c) {
        // 18 characters, "+7" then 16 spaces: the full width of the page's masked phone edit.
        SetPhone(b, c, "+7" + std::string(16, ' '));
        Set(b, FieldId::DialWaitTime, 15, c);
        Set(b, FieldId::SmsWaitTime, 15, c);
    }
}

void SetPhone(ConnectionsBlock& b, int connection, std::string_view text) {
    config::EncodeDigits(b.data() + config::ByteOffset(FieldId::Phone, connection),
                         config::ByteWidth(FieldId::Phone), text, true);
}

std::string GetPhone(const ConnectionsBlock& b, int connection) {
    return config::DecodeDigits(b.data() + config::ByteOffset(FieldId::Phone, connection),
                                config::ByteWidth(FieldId::Phone), true);
}

void ClearConnectionTypes(ConnectionsBlock& b) {
    // Only the ConnectionType bits change in each record; other bits sharing its byte keep their
    // values.
    for (int c = 0; c < config::RecordCount(FieldId::ConnectionType); ++c)
        Set(b, FieldId::ConnectionType, 0, c);
}

} // namespace Modemeeprom
