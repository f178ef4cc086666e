// Peak memory of the voice programmer's window with a full voice memory,
// against a bare Qt window of the same size on the same platform. Each
// figure comes from a process of its own (peak sizes only grow), started
// from this one with the case as its argument.

#include "gui/userdialogs.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "voice/mainform.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

class NoDialogs : public gui::UserDialogs {
  public:
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons) override {
        return QMessageBox::Ok;
    }
};

int Bare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(vokalo::TForm1::kClientWidth, vokalo::TForm1::kClientHeight);
    window.show();
    QApplication::processEvents();
    std::printf("bare Qt window:                       peak %6ld KB\n", PeakKb());
    return 0;
}

int Full(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir work; // the working files of this run
    QDir::setCurrent(work.path());
    NoDialogs dialogs;
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    vokalo::TForm1 form(dialogs, port);
    form.show();
    QApplication::processEvents();
    const long empty = PeakKb();
    // The whole memory in the 35 event slots, as imports fill them.
    form.Document().Edit(voice::VoiceChangeKind::Import, [](voice::VoiceBank& bank) {
        for (int k = 0; k < voice::kEventCount; ++k) {
            const uint32_t n = k + 1 < voice::kEventCount
                                   ? voice::kSampleCapacity / voice::kEventCount / 2 * 2
                                   : bank.FreeSamples();
            bank.ClearSlot(uint8_t(k));
            bank.ReserveSlot(uint8_t(k), n);
            for (uint32_t i = 0; i < n; ++i)
                bank.AddSample(uint8_t(k), int16_t((i * 7919) & 0x3FFF));
        }
        // As a voice file or a read would: the image built and parsed again.
        bank.BuildImage();
        bank.ParseImage();
    });
    QApplication::processEvents();
    const voice::VoiceBank& bank = form.Working();
    size_t slotBytes = 0;
    for (const auto& s : bank.Slots)
        slotBytes += s.Data.capacity();
    std::printf("vokalo window, empty voice memory:    peak %6ld KB\n", empty);
    std::printf("vokalo window, full voice memory:     peak %6ld KB (%u samples; slot buffers %zu KB)\n",
                PeakKb(), bank.UsedSamples(), slotBytes / 1024);
    std::printf("for scale: 80 full-size slot buffers would be %zu KB\n", 80 * voice::kVoiceImageSize / 1024);
    form.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "bare")
        return Bare(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "full")
        return Full(argc, argv);
    // Offscreen, so the figures do not depend on a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';
    std::fflush(stdout);
    int rc = 0;
    for (const char* which : {"bare", "full"})
        rc |= std::system(("'" + std::string(self) + "' " + which).c_str());
    return rc == 0 ? 0 : 1;
}
