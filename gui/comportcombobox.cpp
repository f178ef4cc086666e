#include "gui/comportcombobox.h"

#include "common/portname.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include <algorithm>

namespace gui {

ComPortComboBox::ComPortComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // A typed name is taken as it is, not added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setClearButtonEnabled(false);
    // The field is narrow: the whole line of the chosen port is its tool tip.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { setToolTip(index >= 0 ? itemText(index) : QString()); });
}

void ComPortComboBox::Refresh(const QString& portInUse) {
    Fill(serialports::ListPorts(), portInUse);
}

void ComPortComboBox::Fill(const std::vector<serialports::PortInfo>& available, const QString& portInUse,
                           const serialports::Roots& roots) {
    clear();
    const QString inUse = portInUse.trimmed();
    const auto inUseInfo = inUse.isEmpty() ? std::nullopt : serialports::Describe(inUse.toStdString(), roots);
    const std::string inUseDevice = portname::DevicePath(inUse.toStdString());
    int selected = -1;
    for (const serialports::PortInfo& port : available) {
        const QString label = QString::fromStdString(serialports::Label(port));
        const bool isInUse =
            !inUse.isEmpty() && (port.devicePath == inUseDevice || port.stablePath == inUseDevice ||
                                 (inUseInfo && inUseInfo->kernelName == port.kernelName));
        if (isInUse && selected >= 0)
            continue;
        if (isInUse)
            selected = count();
        // A port with nothing more to tell than its path is listed by the
        // name in use ("COM2").
        const bool plain = label == QString::fromStdString(port.devicePath);
        addItem(isInUse && plain ? inUse : label,
                isInUse ? inUse : QString::fromStdString(serialports::PathToKeep(port)));
        setItemData(count() - 1, label, Qt::ToolTipRole);
    }
    if (selected < 0 && !inUse.isEmpty()) {
        selected = count();
        addItem(inUse, inUse);
    }
    setCurrentIndex(selected);
    if (selected < 0)
        setEditText(QString());
    // The list opens wide enough for its longest line.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    view()->setMinimumWidth(widest + 2 * fontMetrics().averageCharWidth() + 24);
}

QString ComPortComboBox::SelectedPort() const {
    const QString text = currentText().trimmed();
    const int index = currentIndex();
    if (index >= 0 && currentText() == itemText(index))
        return itemData(index).toString().trimmed();
    return text;
}

} // namespace gui
