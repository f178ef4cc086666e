#include "configurator/core/readdata.h"

#include "configurator/core/layout.h"
#include "link/exchange.h"
#include "link/texts.h"

#include <mutex>
#include <string>

namespace config {

using gktlink::StatusColour;

namespace {

// The texts of the transfer, as the progress dialog shows them.
const char* const kProgramText[4] = {"Программирование [1-й блок] ...", "Программирование [2-й блок] ...",
                                     "Программирование [3-й блок] ...", "Программирование [4-й блок] ..."};
const char* const kReadBackText[4] = {
    "Чтение конфигурации [1-й блок] ...", "Чтение конфигурации [2-й блок] ...",
    "Чтение конфигурации [3-й блок] ...", "Чтение конфигурации [4-й блок] ..."};
const char* const kReadText[4] = {"Чтение [1-й блок] ...", "Чтение [2-й блок] ...", "Чтение [3-й блок] ...",
                                  "Чтение [4-й блок] ..."};
const char* const kProgramMismatch = "Ошибка в конфигурации контроллера";
const char* const kCompareDifferent = "Конфигурация контроллера отличается от текущей";
const char* const kProgramDone = "Программирование завершено успешно";
const char* const kReadDone = "Конфигурация считана";
const char* const kCompareSame = "Конфигурация контроллера соответствует текущей";

// Where block k (0 to 3) lives in the controller.
struct BlockPlace {
    int memory;
    uint32_t address;
};
constexpr BlockPlace kPlaces[4] = {{1, 0}, {1, 256}, {1, 512}, {2, 512}};

uint8_t* BlockBytes(ConfigImage& image, int k) {
    switch (k) {
    case 0:
        return image.settings.data();
    case 1:
        return image.names.data();
    case 2:
        return image.connections.data();
    default:
        return image.keys.data();
    }
}

bool BlockEquals(const ConfigImage& a, const ConfigImage& b, int k) {
    switch (k) {
    case 0:
        return Equals(a.settings, b.settings);
    case 1:
        return Equals(a.names, b.names);
    case 2:
        return Equals(a.connections, b.connections);
    default:
        return Equals(a.keys, b.keys);
    }
}

} // namespace

TransferOutcome RunConfigurationTransfer(TransferMode mode, ConfigImage& image, gktlink::Port& port,
                                         gktlink::TransferStatus& status,
                                         const std::function<bool()>& terminated) {
    const gktlink::CancelCheck cancel = [&] { return terminated && terminated(); };
    auto say = [&](const std::string& text, StatusColour colour = StatusColour::Normal) {
        status.SetStatus(text, colour);
    };
    if (!port.Connected()) {
        say(std::string(gktlink::text::kPortNotFound), StatusColour::Red);
        return TransferOutcome::PortNotOpen;
    }
    {
        // Whatever an abandoned conversation left on the line goes.
        std::lock_guard lock(port.Lock());
        port.ClearQueues();
        uint8_t stray[15];
        port.Read(stray, sizeof stray);
    }
    if (cancel())
        return TransferOutcome::Cancelled;

    say(std::string(gktlink::text::kIdentifying));
    if (gktlink::IdentifyController(port, gktlink::kConfiguratorFirmware, status) != gktlink::kLinkOk)
        return TransferOutcome::LinkFailed;
    if (mode != TransferMode::Read)
        Set(image.settings, F::ControllerOwnedByte, 0);

    ConfigImage received;
    ClearAll(received);
    for (int k = 0; k < 4; ++k) {
        const BlockPlace place = kPlaces[k];
        if (mode == TransferMode::Program) {
            say(kProgramText[k]);
            const uint8_t* source = BlockBytes(image, k);
            const int r =
                place.memory == 1
                    ? gktlink::WriteMemory1(port, place.address, kBlockSize, source, status, cancel)
                    : gktlink::WriteMemory2(port, place.address, kBlockSize, source, status, cancel);
            if (r != gktlink::kLinkOk)
                return cancel() ? TransferOutcome::Cancelled : TransferOutcome::LinkFailed;
        }
        say(mode == TransferMode::Read ? kReadText[k] : kReadBackText[k]);
        uint8_t* destination = BlockBytes(received, k);
        const int r =
            place.memory == 1
                ? gktlink::ReadMemory1(port, place.address, kBlockSize, destination, status, cancel)
                : gktlink::ReadMemory2(port, place.address, kBlockSize, destination, status, cancel);
        if (r != gktlink::kLinkOk)
            return cancel() ? TransferOutcome::Cancelled : TransferOutcome::LinkFailed;
        if (mode == TransferMode::Read)
            continue;
        // The controller keeps its own value in this byte; it never counts.
        if (k == 0)
            Set(received.settings, F::ControllerOwnedByte, 0);
        if (!BlockEquals(image, received, k)) {
            say(mode == TransferMode::Program ? kProgramMismatch : kCompareDifferent, StatusColour::Red);
            return mode == TransferMode::Program ? TransferOutcome::Mismatch : TransferOutcome::Different;
        }
    }

    switch (mode) {
    case TransferMode::Program:
        gktlink::EndProgramming(port);
        say(kProgramDone, StatusColour::Blue);
        break;
    case TransferMode::Read:
        Assign(image.settings, received.settings);
        Assign(image.names, received.names);
        Assign(image.connections, received.connections);
        Assign(image.keys, received.keys);
        say(kReadDone, StatusColour::Blue);
        break;
    case TransferMode::Compare:
        say(kCompareSame, StatusColour::Blue);
        break;
    }
    return TransferOutcome::Success;
}

} // namespace config
