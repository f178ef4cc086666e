/*
 * Holds the run's own copy of the working image and an empty receive bank. Execute runs the voice
 * transfer on both and keeps the outcome for Result.
 */
#include "voice/readdata.h"

namespace vokalo {

TReadData::TReadData(gktlink::TransferMode mode, const std::vector<uint8_t>& workingImage,
                     voice::TransferControls& controls)
    : TransferMode(mode), controls_(controls) {
    working_.Image = workingImage;
}

gktlink::TransferOutcome TReadData::Execute(gktlink::Port& port, gktlink::TransferStatus& status,
                                            const gktlink::CancelToken& /*cancel*/) {
    result_ = voice::RunVoiceTransfer(port, status, TransferMode, working_, receive_, controls_);
    return result_;
}

} // namespace vokalo
