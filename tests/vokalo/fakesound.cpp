// A sound module for tests, loaded as the program loads its own: one input
// whose samples the test queues (handed over a block per read), and an
// output that ends as the test says, from the event loop or at once.

#include "voice/audio/sound.h"

#include <QTimer>

#include <deque>

namespace {

enum OutputMode { kFinishLater = 0, kFailLater = 1, kEndAtOnce = 2 };
int outputMode = kFinishLater;
std::deque<size_t> blocks;
std::function<void()> ready;

class FakeOutput final : public vokalo::SoundOutput {
  public:
    ~FakeOutput() override { Stop(); }
    bool HasDevice() override { return true; }
    Start Play(const QByteArray& pcm, std::function<void(bool)> ended) override {
        if (pcm.isEmpty())
            return Start::Failed;
        const bool failed = outputMode == kFailLater;
        if (outputMode == kEndAtOnce) {
            ended(false);
            return Start::Playing;
        }
        timer_ = new QTimer;
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, failed, ended] {
            Stop();
            ended(failed);
        });
        timer_->start(10);
        return Start::Playing;
    }
    void Stop() override {
        if (timer_ != nullptr)
            timer_->deleteLater();
        timer_ = nullptr;
    }

  private:
    QTimer* timer_ = nullptr;
};

class FakeInput final : public vokalo::SoundInput {
  public:
    QList<vokalo::SoundInputInfo> Inputs() override { return {{"fake", QStringLiteral("Тестовый вход")}}; }
    QByteArray PreferredInput() override { return "fake"; }
    bool Choose(const QByteArray& id, vokalo::SoundInputFormat& format) override {
        format = {8000, 1};
        return id == "fake";
    }
    bool Start(std::function<void()> r) override {
        ready = std::move(r);
        return true;
    }
    void Read(std::vector<float>& samples) override {
        if (blocks.empty())
            return;
        samples.resize(samples.size() + blocks.front(), 0.25f);
        blocks.pop_front();
    }
    void Stop() override { ready = nullptr; }
};

class FakeSystem final : public vokalo::SoundSystem {
  public:
    std::unique_ptr<vokalo::SoundOutput> NewOutput() override { return std::make_unique<FakeOutput>(); }
    std::unique_ptr<vokalo::SoundInput> NewInput() override { return std::make_unique<FakeInput>(); }
};

} // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT vokalo::SoundSystem* vokalo_sound_system() {
    static FakeSystem system;
    return &system;
}

FAKE_EXPORT void fake_sound_output_mode(int mode) {
    outputMode = mode;
}

// Queues a block of frames for the input to hand over (fake_sound_ready
// tells the dialog that data waits).
FAKE_EXPORT void fake_sound_queue(size_t frames) {
    blocks.push_back(frames);
}

FAKE_EXPORT bool fake_sound_recording() {
    return bool(ready);
}

FAKE_EXPORT void fake_sound_ready() {
    if (ready)
        ready();
}
