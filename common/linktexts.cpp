/*
 * Builds the status line for each link failure kind from the shared texts, adding the port,
 * firmware identifier or refusal code that the failure carries.
 */
#include "common/linktexts.h"

namespace linktexts {

std::string FailureText(const gktlink::LinkFailure& failure) {
    using gktlink::LinkFailureKind;
    switch (failure.kind) {
    case LinkFailureKind::ControllerNotFound:
        return std::string(kControllerNotFoundOn) + failure.port;
    case LinkFailureKind::UnsupportedFirmware:
        return std::string(kVersionPrefix) + failure.firmwareId + std::string(kVersionSuffix);
    case LinkFailureKind::ReadLength:
        return std::string(kTransferError1);
    case LinkFailureKind::Refused:
        return std::string(kTransferError) + std::string(kErrorCode) + std::to_string(failure.code);
    case LinkFailureKind::TransferError:
        // A TransferError falls out of the switch, as any unlisted kind would, and gets the plain
        // transfer-error text.
        break;
    }
    return std::string(kTransferError);
}

} // namespace linktexts
