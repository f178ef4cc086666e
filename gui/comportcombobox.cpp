#include "gui/comportcombobox.h"

#include "common/portname.h"

#include <QCollator>
#include <QLineEdit>
#include <QSerialPortInfo>

#include <algorithm>

namespace gui {

namespace {

QString Device(const QString& name) {
    return QString::fromStdString(portname::DevicePath(name.toStdString()));
}

} // namespace

ComPortComboBox::ComPortComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // A typed name is taken as it is, not added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setClearButtonEnabled(false);
}

QStringList ComPortComboBox::SystemPorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    ports.removeDuplicates();
    return ports;
}

void ComPortComboBox::Refresh(const QString& portInUse) {
    Fill(SystemPorts(), portInUse);
}

void ComPortComboBox::Fill(const QStringList& available, const QString& portInUse) {
    clear();
    const QString inUse = portInUse.trimmed();
    const QString inUseDevice = Device(inUse);
    int selected = -1;
    for (const QString& port : available) {
        if (!inUse.isEmpty() && Device(port) == inUseDevice) {
            if (selected >= 0)
                continue;
            selected = count();
            addItem(inUse);
        } else {
            addItem(port);
        }
    }
    if (selected < 0 && !inUse.isEmpty()) {
        selected = count();
        addItem(inUse);
    }
    setCurrentIndex(selected);
    if (selected < 0)
        setEditText(QString());
}

QString ComPortComboBox::SelectedPort() const {
    return currentText().trimmed();
}

} // namespace gui
