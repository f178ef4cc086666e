#pragma once
// The COM port list of the port dialogs: the serial ports the system reports
// plus the port in use, which is selected. A device path may also be typed,
// since pseudo-terminals and some adapters are not listed.

#include <QComboBox>
#include <QStringList>

namespace gui {

class ComPortComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComPortComboBox(QWidget* parent = nullptr);

    // Fills the list from the system's serial ports and selects portInUse.
    void Refresh(const QString& portInUse);
    // Fills the list from the given device paths and selects portInUse; it
    // is added when not among them. "COMn" and the device it stands for are
    // one port, listed once under the name in use.
    void Fill(const QStringList& available, const QString& portInUse);

    // The port chosen or typed, without surrounding blanks ("" for none).
    QString SelectedPort() const;

    // The device paths of the serial ports the system reports, sorted.
    static QStringList SystemPorts();
};

} // namespace gui
