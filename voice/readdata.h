#pragma once
// The transfer of the voice programmer: one program, read or compare run over
// the window's port on a copy of the working image, run by the window's
// transfer runner on its thread while the window's thread sits in the modal
// progress dialog. What the run read is handed back as images that the
// window applies to its document once the run has ended. It never touches a
// widget: everything it reports goes through the runner's transfer status.

#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"
#include "voice/core/voicebank.h"
#include "voice/core/voicetransfer.h"

namespace vokalo {

class TReadData {
  public:
    // workingImage is copied: the run never sees the window's phrases.
    // controls are the progress dialog's Cancel and check box; the runner
    // is given controls.cancel as its token.
    TReadData(gktlink::TransferMode mode, const std::vector<uint8_t>& workingImage,
              voice::TransferControls& controls);

    const gktlink::TransferMode TransferMode;

    // The run itself, on the runner's thread (Execute). It stops on
    // controls.cancel, which is the token the runner hands in.
    gktlink::TransferOutcome Execute(gktlink::Port& port, gktlink::TransferStatus& status,
                                     const gktlink::CancelToken& cancel);

    // Valid once the runner has been waited for.
    gktlink::TransferOutcome Result() const { return result_; }
    // The copy as the run left it (after a successful read: what was read),
    // and everything the run read from the controller.
    const std::vector<uint8_t>& WorkingImage() const { return working_.Image; }
    const std::vector<uint8_t>& ReceivedImage() const { return receive_.Image; }

  private:
    voice::VoiceBank working_;
    voice::VoiceBank receive_;
    voice::TransferControls& controls_;
    gktlink::TransferOutcome result_ = gktlink::TransferOutcome::LinkFailed;
};

} // namespace vokalo
