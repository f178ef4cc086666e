#pragma once
// "Сохранить журнал обмена..." in the "?" menu of both windows: the last
// exchanges with the controller written to a file for support, after a
// header with the program's version, the port's details and the controller's
// identifier last seen.

#include "common/serialports.h"
#include "link/exchangelog.h"
#include "link/port.h"

#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace gui {

class UserDialogs;

// What the header tells besides the lines.
struct ExchangeLogHeader {
    std::string program;    // "ostrel 1.4.1"
    std::string savedAt;    // local time of the saving
    std::string portName;   // the name in use (a stable by-id path, "COM2", ...)
    std::string firmwareId; // the identifier last seen; empty when none was
    std::string lowLatency; // what became of the low-latency request
};

// The file's text: the header ("# " lines), then the log's lines as
// `gkt --trace` writes them. The port's driver, maker, model, serial number
// and latency timer come from the system (roots for the tests).
std::string ExchangeLogText(const gktlink::ExchangeLog* log, const ExchangeLogHeader& header,
                            const serialports::Roots& roots = {});

// The log a window's port keeps (a port wrapped for it at start), or none.
const gktlink::ExchangeLog* ExchangeLogOf(gktlink::Port& port);

// Adds the item, after a separator, at the end of the window's "?" menu.
// It asks for a file name and saves; a file that cannot be written is told.
// portName and firmwareId give the window's present values.
void AddExchangeLogAction(QMenu* help, QWidget* window, UserDialogs& dialogs, gktlink::Port& port,
                          std::function<std::string()> portName, std::function<std::string()> firmwareId);

} // namespace gui
