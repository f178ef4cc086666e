#pragma once
// A fresh temporary folder made the current one for a window test; the
// programs write their working files there. The XDG homes named are pointed
// under it meanwhile (e.g. XDG_DATA_HOME at <folder>/data). When it goes the
// previous folder and homes are back and the folder is removed.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>
#include <vector>

namespace testsupport {

class WorkFolder : public QTemporaryDir {
  public:
    // homes: variable and the folder under the work folder it names.
    explicit WorkFolder(std::initializer_list<std::pair<const char*, const char*>> homes = {})
        : previous_(QDir::currentPath()) {
        entered_ = isValid() && QDir::setCurrent(path());
        for (const auto& [variable, folder] : homes) {
            saved_.push_back({variable, qgetenv(variable), qEnvironmentVariableIsSet(variable)});
            qputenv(variable, (path() + QLatin1Char('/') + QLatin1String(folder)).toLocal8Bit());
        }
    }
    ~WorkFolder() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.variable, s.value);
            else
                qunsetenv(s.variable);
        }
        QDir::setCurrent(previous_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder was made and is the current one.
    bool Entered() const { return entered_; }

  private:
    struct Saved {
        const char* variable;
        QByteArray value;
        bool wasSet;
    };
    QString previous_;
    bool entered_ = false;
    std::vector<Saved> saved_;
};

} // namespace testsupport
