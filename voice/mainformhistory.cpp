// The window's history of transfers: every successful run leaves a copy of
// the voice set written or read, which "История..." (the frame's) lists and
// opens as the Open action opens a file.

#include "voice/mainform.h"

#include "common/history.h"
#include "gui/historydialog.h"
#include "gui/startarguments.h"
#include "voice/core/voicefile.h"

#include <QAction>

namespace vokalo {

void TForm1::RecordHistory(gktlink::TransferMode mode, gktlink::TransferOutcome outcome,
                           const std::vector<uint8_t>& received) {
    if (outcome != gktlink::TransferOutcome::Success)
        return;
    // What was written, or what was read; a history that cannot be written
    // never spoils the run.
    const std::vector<uint8_t>& copy = mode == gktlink::TransferMode::Program ? Working().Image : received;
    history::Record(history::Kind::Voice, gui::HistoryOperation(mode), StatusPanelText(2).toStdString(),
                    portName_, voice::VoiceFileBytes(copy));
}

} // namespace vokalo
