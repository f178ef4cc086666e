/*
 * Runs one configuration transfer over a port and keeps what it produced in result_, which is read
 * through Handed once the run is over. When SetBackup(true) has been called, a program run
 * receives a callback that records the controller's configuration in the history.
 */
#include "configurator/readdata.h"

#include "common/history.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/configtransfer.h"

namespace ostrel {

TReadData::TReadData(gktlink::TransferMode mode, const config::ConfigImage& image) : TransferMode(mode) {
    result_.image = image;
}

gktlink::TransferOutcome TReadData::Execute(gktlink::Port& port, gktlink::TransferStatus& status,
                                            const gktlink::CancelToken& cancel) {
    config::ProgramBackup backup;
    // The lambda holds port by reference and backup lives only for this call.
    backup.keep = [&port](const config::ControllerImage& copy, const std::string& firmware) {
        return history::Record(history::Kind::Configuration, history::Operation::BeforeProgram, firmware,
                               port.Name(), config::CntFileBytes(copy.image));
    };
    // Passing nullptr leaves out the before-program backup.
    result_.outcome = config::RunConfigurationTransfer(TransferMode, result_.image, port, status, cancel,
                                                       &result_.controllerRead, backup_ ? &backup : nullptr);
    return result_.outcome;
}

} // namespace ostrel
