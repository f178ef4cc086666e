#pragma once
// Every text the voice programmer shows the user from its core: the event
// names, the messages of the WAV import and of the voice files, and the status
// lines of the voice transfer. UTF-8; they are shown, never stored.

#include "voice/core/voicebank.h"

namespace voice::text {

// The event of each of the slots 0 to 34, in slot order (the window's event
// list shows them in this order).
extern const char* const kEvents[kEventCount];

// WAV import: message and caption of each refusal.
inline constexpr const char* kOpenCaption = "Открытие файла";
inline constexpr const char* kLoadCaption = "Загрузка звукового фрагмента";
inline constexpr const char* kCannotOpen = "Невозможно открыть файл";
inline constexpr const char* kOpenError = "Ошибка при открытии файла";
inline constexpr const char* kBadFormat = "Неверный формат файла";
inline constexpr const char* kNotPcm =
    "Неверный формат файла.\nИспользуйте только WAV файл формата: PCM 8000 кГц; 16 бит; Моно.";
inline constexpr const char* kMemoryFull =
    "Загрузка звукового фрагмента невозможна.\nИспользовано 100% памяти.";
inline constexpr const char* kTruncated =
    "Продолжительность звукового фрагмента превышает допустимое значение.\nФрагмент будет урезан.";

// Voice files.
inline constexpr const char* kVoiceOpenCaption = "Открытие файла голосовых сообщений";
inline constexpr const char* kVoiceSaveCaption = "Сохранение файла голосовых сообщений";
inline constexpr const char* kUnknownFormat = "Неизвестный формат файла";
inline constexpr const char* kCannotSave = "Невозможно сохранить файл";
inline constexpr const char* kReplaceQuestion = "Файл уже существует, заменить?";
// The message for a voice file that was not loaded (a VoiceFileResult other
// than kVoiceOk): kUnknownFormat for a checksum mismatch, kCannotOpen
// otherwise.
const char* VoiceLoadFailure(int result);

// Voice transfer status lines (those it shares with the configuration
// transfer, such as "Ошибка передачи данных", are in common/linktexts.h).
inline constexpr const char* kProgramming = "Программирование голосовых сообщений...";
inline constexpr const char* kReading = "Чтение голосовых сообщений...";
inline constexpr const char* kCancelled = "Передача данных прервана пользователем";
inline constexpr const char* kProgramVerified = "Программирование завершено успешно";
inline constexpr const char* kProgramMismatch = "Ошибка, найдены несоответствия в данных";
inline constexpr const char* kProgramUnverified = "Программирование завершено без проверки";
inline constexpr const char* kReadDone = "Голосовые сообщения считаны";
inline constexpr const char* kCompareEqual = "Сообщеня контроллера аналогичны текущим";
inline constexpr const char* kCompareDifferent = "Сообщеня контроллера отличаются от текущих";

} // namespace voice::text
