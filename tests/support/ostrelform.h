#pragma once
// Ostrel's window as the window tests hold it: the user's answers, the
// controller model and its port are made first (the rig), so that the window
// can be given them; the services thread starts only where the rig asks for
// it.
//
//   testsupport::OstrelForm<> form;                   // port opens, no services
//   testsupport::OstrelForm<> form(OpenError::NoSuchPort);
//   struct Rig : testsupport::OstrelRig<MyPort> { ... };
//   testsupport::OstrelForm<Rig> form(...);          // the rig's arguments
//
// A rig may hand the window another port than its own (FormPort), e.g. one
// that keeps a trace.

#include "configurator/mainform.h"
#include "gui/picturepanel.h"
#include "link/port.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "tests/support/scripteddialogs.h"

#include <QAction>
#include <QDir>
#include <QString>
#include <QWidget>

#include <utility>

namespace testsupport {

template <class PortType = gktsim::SimulatedPort> struct OstrelRig {
    explicit OstrelRig(gktlink::OpenError atStart = gktlink::OpenError::None, bool runServices = false)
        : services(runServices) {
        port.FailOpen(atStart);
    }
    gktlink::Port* FormPort() { return &port; }

    ScriptedDialogs dialogs;
    gktsim::Controller controller;
    PortType port{controller};
    bool services; // the window's services thread runs
};

template <class Rig = OstrelRig<>> class OstrelForm : public Rig, public ostrel::TForm1 {
  public:
    template <class... Args>
    explicit OstrelForm(Args&&... args)
        : Rig(std::forward<Args>(args)...), TForm1(this->dialogs, this->FormPort()) {}
    QAction* Action(const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); }
    // How often the window asked for its services thread.
    int servicesStarted = 0;

  protected:
    void StartServicesThread() override {
        ++servicesStarted;
        if (this->services)
            TForm1::StartServicesThread();
    }
};

// Saves a widget's picture under the build's screenshots folder.
inline void Grab(QWidget* w, const char* name) {
    const QString dir = QStringLiteral(GKT_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    // The pictures are drawn on threads of their own.
    gui::TPicture::WaitForPictures(w->window());
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

} // namespace testsupport
