#pragma once
// The COM port list of the port dialogs: the serial ports the system reports,
// each named as a user recognises it ("FT232R USB UART (FTDI, A50285BI) —
// /dev/ttyUSB0"), plus the port in use, which is selected. Choosing a USB
// adapter gives its stable /dev/serial/by-id/ name, so that the same adapter
// is found after a replug under another number. A device path may also be
// typed, since pseudo-terminals and some adapters are not listed.

#include "common/serialports.h"

#include <QComboBox>
#include <QStringList>

#include <vector>

namespace gui {

class ComPortComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComPortComboBox(QWidget* parent = nullptr);

    // Fills the list from the system's serial ports and selects portInUse.
    void Refresh(const QString& portInUse);
    // Fills the list from the given ports and selects portInUse; it is added
    // when not among them. "COMn", a stable link and the device they stand
    // for are one port, listed once and kept under the name in use.
    void Fill(const std::vector<serialports::PortInfo>& available, const QString& portInUse,
              const serialports::Roots& roots = {});

    // The port chosen (the name to keep) or typed, without surrounding
    // blanks ("" for none).
    QString SelectedPort() const;
};

} // namespace gui
