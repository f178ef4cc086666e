/*
 * Turns a failed port opening or a lost device into the Russian message shown to the user.
 */
#include "link/port.h"

#include "common/portname.h"

namespace gktlink {

std::string OpenErrorText(OpenError error, const std::string& name) {
    const std::string path = portname::DevicePath(name);
    // A name that is its own device path is shown once, otherwise as the name with the path in
    // parentheses.
    const std::string shown = path == name ? name : name + " (" + path + ")";
    switch (error) {
    case OpenError::None:
        // No error gives an empty text.
        return {};
    case OpenError::NoSuchPort:
        return "Порт " + shown + " не существует: проверьте имя порта и подключение адаптера";
    case OpenError::PermissionDenied:
        return "Нет доступа к порту " + shown +
               ": пользователь должен состоять в группе dialout (sudo usermod -aG dialout $USER, "
               "затем войти в систему заново)";
    case OpenError::Busy:
        return "Порт " + shown + " занят другой программой";
    case OpenError::NotSerialPort:
        return shown + " не является последовательным портом";
    // Other leaves the switch for the general message below.
    case OpenError::Other:
        break;
    }
    return "Невозможно открыть порт " + shown;
}

std::string DeviceLostText(const std::string& name) {
    return "Связь через порт " + name + " потеряна: устройство отключено или перестало отвечать";
}

} // namespace gktlink
