// Finding and loading Vokalo's sound module. It is looked up beside the
// program (the build tree) and in the private folder it is installed to,
// both relative to the program's own path; never through the library search
// path. Once loaded it stays loaded (objects it made may be deleted later
// from the event loop).

#include "voice/audio/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <dlfcn.h>

#ifndef VOKALO_SOUND_MODULE_DIR
#define VOKALO_SOUND_MODULE_DIR "../lib/gkt4100"
#endif

namespace vokalo {
namespace {

constexpr char kModuleName[] = "vokalo-audio.so";

struct ModuleState {
    bool tried = false;
    QString path; // set by UseSoundModule
    SoundSystem* system = nullptr;
    QString error;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

SoundSystem* Load(const QString& path, QString& error) {
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("%1: нет такого файла").arg(path);
        return nullptr;
    }
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = QString::fromLocal8Bit(why != nullptr ? why : "dlopen");
        return nullptr;
    }
    auto entry = reinterpret_cast<SoundSystemEntry>(dlsym(handle, kSoundEntryName));
    SoundSystem* system = entry != nullptr ? entry() : nullptr;
    if (system == nullptr) {
        error = QStringLiteral("%1: модуль звука повреждён").arg(path);
        dlclose(handle);
    }
    return system;
}

} // namespace

SoundSystem* Sound() {
    ModuleState& state = State();
    if (state.tried)
        return state.system;
    state.tried = true;
    QStringList candidates;
    if (!state.path.isEmpty()) {
        candidates << state.path;
    } else {
        const QDir dir(QCoreApplication::applicationDirPath());
        candidates << dir.filePath(QString::fromLatin1(kModuleName))
                   << QDir::cleanPath(dir.filePath(QStringLiteral(VOKALO_SOUND_MODULE_DIR "/") +
                                                   QString::fromLatin1(kModuleName)));
    }
    QStringList errors;
    for (const QString& path : candidates) {
        QString error;
        state.system = Load(path, error);
        if (state.system != nullptr) {
            state.error.clear();
            return state.system;
        }
        errors << error;
    }
    state.error = errors.join(QStringLiteral("; "));
    qWarning("%s", qPrintable(QStringLiteral("Модуль звука не загружен: ") + state.error));
    return nullptr;
}

void UseSoundModule(const QString& path) {
    ModuleState& state = State();
    state.tried = false;
    state.path = path;
    state.system = nullptr;
    state.error.clear();
}

QString SoundModuleError() {
    return State().error;
}

} // namespace vokalo
