/*
 * Saves the controller exchange log as a text file. ExchangeLogText builds a header of "# " lines
 * from the given values and the system's description of the port, then appends the log's own text.
 * AddExchangeLogAction adds a menu item whose handler asks for a file name, gathers the window's
 * current values through callbacks, and writes the whole text at once. ExchangeLogOf and
 * LowLatencyText look through a TracingPort wrapper to reach its log or its inner port.
 */
#include "gui/exchangelogfile.h"

#include "common/savefile.h"
#include "gui/userdialogs.h"
#include "link/serialport.h"
#include "link/tracingport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>

namespace gui {

namespace {

// Empty values print as a dash, so each header line always ends with a value.
std::string OrDash(const std::string& value) {
    return value.empty() ? "—" : value;
}

// The serial port is looked for inside a TracingPort wrapper when there is one, else in the port
// itself. When it is not a SerialPort or is closed, the result is empty and the header has no
// low-latency line.
std::string LowLatencyText(gktlink::Port& port) {
    auto* tracing = dynamic_cast<gktlink::TracingPort*>(&port);
    auto* serial = dynamic_cast<gktlink::SerialPort*>(tracing != nullptr ? &tracing->Inner() : &port);
    if (serial == nullptr || !port.Connected())
        return {};
    switch (serial->LowLatencyState()) {
    case gktlink::LowLatency::Granted:
        return "включена";
    case gktlink::LowLatency::Refused:
        return "драйвер отказал";
    case gktlink::LowLatency::Unsupported:
        // Unsupported falls through to the text after the switch, which also covers any value the
        // switch does not name.
        break;
    }
    return "драйвер не поддерживает";
}

} // namespace

std::string ExchangeLogText(const gktlink::ExchangeLog* log, const ExchangeLogHeader& header,
                            const serialports::Roots& roots) {
    std::string text = "# Журнал обмена с контроллером\n";
    text += "# Программа: " + header.program + "\n";
    text += "# Сохранён: " + header.savedAt + "\n";
    text += "# Порт: " + OrDash(header.portName) + "\n";
    // Describe looks up the name in use. When it finds nothing, the whole device block becomes one
    // "not found" line. The vendor:product pair is printed only with a vendorId, and a negative
    // latencyTimerMs prints as "нет".
    if (const auto port = serialports::Describe(header.portName, roots)) {
        text += "# Устройство: " + port->devicePath + " (" + port->kernelName + ")\n";
        text += "# Драйвер: " + OrDash(port->driver) + "\n";
        text += "# Изготовитель: " + OrDash(port->maker) +
                (port->vendorId.empty() ? "" : " (" + port->vendorId + ":" + port->productId + ")") + "\n";
        text += "# Модель: " + OrDash(port->model) + "\n";
        text += "# Серийный номер: " + OrDash(port->serial) + "\n";
        text +=
            "# Таймер задержки адаптера: " +
            (port->latencyTimerMs < 0 ? std::string("нет") : std::to_string(port->latencyTimerMs) + " мс") +
            "\n";
    } else {
        text += "# Устройство: не найдено в системе\n";
    }
    if (!header.lowLatency.empty())
        text += "# Низкая задержка: " + header.lowLatency + "\n";
    text += "# Идентификатор контроллера: " + OrDash(header.firmwareId) + "\n";
    // Without a log (the port is not wrapped), the header ends with a line saying nothing was
    // recorded, and no separator follows.
    if (log == nullptr) {
        text += "# Обмен не записывался\n";
        return text;
    }
    // A nonzero dropped count is reported before the separator, so the reader knows the lines
    // start partway through the exchange.
    if (const size_t dropped = log->Dropped())
        text += "# Более ранние строки отброшены: " + std::to_string(dropped) + "\n";
    text += "#\n";
    text += log->Text();
    return text;
}

const gktlink::ExchangeLog* ExchangeLogOf(gktlink::Port& port) {
    auto* tracing = dynamic_cast<gktlink::TracingPort*>(&port);
    return tracing != nullptr ? tracing->Log() : nullptr;
}

void AddExchangeLogAction(QMenu* help, QWidget* window, UserDialogs& dialogs, gktlink::Port& port,
                          std::function<std::string()> portName, std::function<std::string()> firmwareId) {
    help->addSeparator();
    auto* action = new QAction(QStringLiteral("Сохранить журнал обмена..."), window);
    action->setObjectName(QStringLiteral("SaveExchangeLog"));
    action->setToolTip(
        QStringLiteral("Сохранить последние обмены с контроллером в файл для службы поддержки"));
    help->addAction(action);
    // dialogs and port are captured by reference and must outlive the action. The two callbacks
    // are copied and called at click time, so the header shows the values at the moment of saving.
    QObject::connect(action, &QAction::triggered, window, [window, &dialogs, &port, portName, firmwareId] {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString name =
            dialogs.SaveFileName(window, QStringLiteral("Сохранить журнал обмена"), QString(),
                                 QStringLiteral("журнал-обмена-%1.txt").arg(stamp),
                                 QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
        // An empty name means the file dialog was cancelled, and nothing is written.
        if (name.isEmpty())
            return;
        ExchangeLogHeader header;
        header.program =
            (QCoreApplication::applicationName() + QLatin1Char(' ') + QStringLiteral(GKT_VERSION))
                .toStdString();
        header.savedAt =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")).toStdString();
        header.portName = portName();
        header.firmwareId = firmwareId();
        header.lowLatency = LowLatencyText(port);
        const std::string text = ExchangeLogText(ExchangeLogOf(port), header);
        // The name is passed through QFile::encodeName to get the file system's byte form. On
        // failure, a critical message names the file with native separators.
        if (!savefile::WriteWhole(QFile::encodeName(name).toStdString(), text))
            dialogs.Message(
                window, QMessageBox::Critical, window->windowTitle(),
                QStringLiteral("Невозможно сохранить файл %1").arg(QDir::toNativeSeparators(name)),
                QMessageBox::Ok);
    });
}

} // namespace gui
