// The phrase tools of the main window: listening to the selected event's
// phrase, saving it as a WAV file, and the converting import of any common
// sound file. They sit beside the window's own controls and change none of
// them.

#include "voice/core/convert.h"
#include "voice/core/texts.h"
#include "voice/mainform.h"

#include "gui/lastfolders.h"
#include "voice/player.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

namespace vokalo {
namespace {

const QString kListen = QStringLiteral("Прослушать");
const QString kStop = QStringLiteral("Стоп");
const QString kPlayCaption = QStringLiteral("Прослушивание звукового фрагмента");
const QString kNoDevice = QStringLiteral("Нет устройства воспроизведения звука.");
const QString kPlayFailed = QStringLiteral("Ошибка устройства воспроизведения звука.");
const QString kSaveCaption = QStringLiteral("Сохранение звукового фрагмента");
const QString kWavFilter = QStringLiteral("Звуковые файлы (*.wav)");
const QString kSoundFilter =
    QStringLiteral("Звуковые файлы (*.wav *.flac *.ogg *.oga *.mp3 *.aif *.aiff *.au);;Все файлы (*)");

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

QPushButton* TForm1::MakePlayButton(QWidget* parent) {
    PlayButton = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), kListen, parent);
    PlayButton->setObjectName(QStringLiteral("PlayButton"));
    PlayButton->setToolTip(QStringLiteral("Прослушать звуковой фрагмент"));
    PlayButton->setFixedWidth(104);
    // No taller than the event list beside it, so the rows below stay where they were.
    PlayButton->setMaximumHeight(ComboBoxEvents->sizeHint().height());
    connect(PlayButton, &QPushButton::clicked, this, &TForm1::PlayPhraseExecute);
    return PlayButton;
}

void TForm1::BuildPhraseTools() {
    player_ = new PhrasePlayer(this);
    auto restore = [this] {
        PlayButton->setText(kListen);
        PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        PlayPhrase->setText(kListen);
    };
    connect(player_, &PhrasePlayer::Finished, this, restore);
    connect(player_, &PhrasePlayer::Failed, this, [this, restore] {
        restore();
        dialogs_.Warning(this, kPlayCaption, kPlayFailed);
    });

    auto make = [this](QAction*& action, const char* name, const QString& text, const QString& hint,
                       void (TForm1::*slot)()) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
    };
    make(ImportConverted, "ImportConverted", QStringLiteral("Импорт с преобразованием..."),
         QStringLiteral("Загрузить звуковой фрагмент из файла WAV, FLAC, Ogg или MP3 с преобразованием"),
         &TForm1::ImportConvertedExecute);
    make(PlayPhrase, "PlayPhrase", kListen, QStringLiteral("Прослушать звуковой фрагмент"),
         &TForm1::PlayPhraseExecute);
    make(SavePhrase, "SavePhrase", QStringLiteral("Сохранить фрагмент..."),
         QStringLiteral("Сохранить звуковой фрагмент в файл WAV"), &TForm1::SavePhraseExecute);
    PlayPhrase->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    // A menu of its own, before "Настройка".
    auto* menu = new QMenu(QStringLiteral("Фрагмент"), this);
    menu->setObjectName(QStringLiteral("MenuPhrase"));
    menu->setToolTipsVisible(false);
    menu->addAction(ImportConverted);
    menu->addSeparator();
    menu->addAction(PlayPhrase);
    menu->addAction(SavePhrase);
    QAction* before = nullptr;
    if (auto* settings = menuBar()->findChild<QMenu*>(QStringLiteral("MenuSettings")))
        before = settings->menuAction();
    menuBar()->insertMenu(before, menu);
}

void TForm1::UpdatePhraseTools() {
    if (player_ == nullptr || PlayButton == nullptr)
        return;
    // Whatever changed the slot or the selection, what plays is no longer
    // the phrase on screen.
    if (player_->Playing()) {
        player_->Stop();
        PlayButton->setText(kListen);
        PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        PlayPhrase->setText(kListen);
    }
    const int event = SelectedEvent();
    const bool phrase = event >= 0 && Working().Slots[size_t(event)].Count > 0;
    PlayButton->setEnabled(phrase);
    PlayPhrase->setEnabled(phrase);
    SavePhrase->setEnabled(phrase);
}

void TForm1::PlayPhraseExecute() {
    if (player_->Playing()) {
        player_->Stop();
        PlayButton->setText(kListen);
        PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        PlayPhrase->setText(kListen);
        return;
    }
    const int event = SelectedEvent();
    if (event < 0 || Working().Slots[size_t(event)].Count == 0)
        return;
    switch (player_->Play(PhrasePcm(Working().Slots[size_t(event)]))) {
    case PhrasePlayer::Start::Playing:
        PlayButton->setText(kStop);
        PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
        PlayPhrase->setText(kStop);
        break;
    case PhrasePlayer::Start::NoDevice:
        dialogs_.Warning(this, kPlayCaption, kNoDevice);
        break;
    case PhrasePlayer::Start::Failed:
        dialogs_.Warning(this, kPlayCaption, kPlayFailed);
        break;
    }
}

void TForm1::SavePhraseExecute() {
    const int event = SelectedEvent();
    if (event < 0 || Working().Slots[size_t(event)].Count == 0)
        return;
    QString path = dialogs_.SaveFileName(this, kSaveCaption, gui::LastFolder(QStringLiteral("wav")),
                                         QStringLiteral("Фрагмент %1.wav").arg(event), kWavFilter);
    if (path.isEmpty())
        return;
    gui::RememberFolder(QStringLiteral("wav"), path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".wav");
    path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(path) &&
        dialogs_.Message(this, QMessageBox::Warning, kSaveCaption, Text(voice::text::kReplaceQuestion),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!voice::ExportPhraseWav(Working().Slots[size_t(event)], QFile::encodeName(path).toStdString()))
        dialogs_.Warning(this, kSaveCaption, Text(voice::text::kCannotSave));
}

void TForm1::ImportConvertedExecute() {
    const QString caption = Text(voice::text::kConvertCaption);
    const QString path =
        dialogs_.OpenFileName(this, caption, gui::LastFolder(QStringLiteral("sound")), kSoundFilter);
    if (path.isEmpty())
        return;
    gui::RememberFolder(QStringLiteral("sound"), path);
    const auto slot = uint8_t(SelectedEvent());
    const voice::ConvertedPhrase phrase = voice::ConvertSoundFile(QFile::encodeName(path).toStdString());
    if (phrase.result != voice::ConvertResult::Converted) {
        dialogs_.Warning(this, caption, Text(voice::ConvertMessage(phrase.result)));
        return;
    }
    // The length and the memory it takes, before anything is stored.
    const uint32_t free = voice::FreeForSlot(Working(), slot);
    if (free > 0) {
        const uint32_t shown = uint32_t(std::min<uint64_t>(phrase.fullLength, voice::kSampleCapacity));
        QString question =
            QStringLiteral("Продолжительность звукового фрагмента: %1 Сек.\n"
                           "Фрагмент займёт %2% свободной памяти (свободно %3 Сек.).")
                .arg(Seconds(shown))
                .arg(QLocale::system().toString(100.0 * double(phrase.fullLength) / free, 'f', 1))
                .arg(Seconds(free));
        question += QStringLiteral("\n\nЗагрузить фрагмент?");
        if (dialogs_.Message(this, QMessageBox::Question, caption, question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    voice::WavImport import;
    document_.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) {
        import = voice::StoreConverted(bank, slot, phrase.pcm, [this] {
            dialogs_.Warning(this, Text(voice::text::kLoadCaption), Text(voice::text::kTruncated));
    });
});
if (import.result != voice::WavResult::Loaded)
    dialogs_.Warning(this, Text(voice::WavCaption(import.result)), Text(voice::WavMessage(import.result)));
UpdateMemoryInfo();
}

} // namespace vokalo
