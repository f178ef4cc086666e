#include "configurator/core/modemeeprom.h"

#include "configurator/core/layout.h"

namespace Modemeeprom {

using config::F;

void SetDefaults(ConnectionsBlock& b) {
    b.bytes.fill(0);
    for (int c = 0; c < config::RecordCount(F::Phone); ++c) {
        SetPhone(b, c, "+7" + std::string(16, ' '));
        Set(b, F::DialWaitTime, 15, c);
        Set(b, F::SmsWaitTime, 15, c);
    }
}

void SetPhone(ConnectionsBlock& b, int connection, std::string_view text) {
    config::EncodeDigits(b.data() + config::ByteOffset(F::Phone, connection), config::ByteWidth(F::Phone), text, true);
}

std::string GetPhone(const ConnectionsBlock& b, int connection) {
    return config::DecodeDigits(b.data() + config::ByteOffset(F::Phone, connection), config::ByteWidth(F::Phone),
                                true);
}

void ClearConnectionTypes(ConnectionsBlock& b) {
    for (int c = 0; c < config::RecordCount(F::ConnectionType); ++c)
        Set(b, F::ConnectionType, 0, c);
}

} // namespace Modemeeprom
