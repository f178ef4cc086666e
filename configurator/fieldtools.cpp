/*
 * Adds installer tools to the main window's menus and carries them out: find, the configuration
 * checks, the check before programming, report printing and saving, and CSV export and import of
 * phone numbers and keys. The constructor creates every action as a child of the form and places
 * it in the Файл, Правка or Контроллер menu. It also loads two checkable options from an INI file,
 * writing each one back when it is toggled. Each tool first stores the selected page so that
 * form_.Image() holds edits not yet stored. Import alone changes the document, through a single
 * Edit.
 */
#include "configurator/fieldtools.h"

#include "common/savefile.h"
#include "configurator/checksdialog.h"
#include "configurator/core/captions.h"
#include "configurator/core/checks.h"
#include "configurator/core/csvtable.h"
#include "configurator/core/report.h"
#include "configurator/finddialog.h"
#include "configurator/mainform.h"
#include "configurator/report/reportpdf.h"
#include "gui/lastfolders.h"
#include "gui/userdialogs.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>

namespace ostrel {

namespace {

// Settings keys for the two options. The defaults are given where the keys are read: ask on,
// backup off.
const char* const kAskKey = "checks/askBeforeProgramming";
const char* const kBackupKey = "program/backupBeforeProgramming";
// CSV import accepts at most 1 << 20 = 1,048,576 bytes.
constexpr qint64 kCsvMaxBytes = 1 << 20;
// The most problems listed in one message; import also counts the rest.
constexpr int kListedProblems = 12;

// The kinds of file whose folder is remembered.
const QString kCsvKind = QStringLiteral("csv");
const QString kReportKind = QStringLiteral("report");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// GenericConfigLocation is the user's config folder, for example ~/.config on Linux.
QString TFieldTools::SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/gkt4100/ostrel.conf");
}

TFieldTools::TFieldTools(TForm1& form, gui::UserDialogs& dialogs, QMenu* file, QMenu* controller)
    : QObject(&form), form_(form), dialogs_(dialogs),
      settings_(new QSettings(SettingsPath(), QSettings::IniFormat, this)) {
    // Файл: after the window's own file items, before Закрыть.
    QAction* close = form.findChild<QAction*>(QStringLiteral("FileClose"));
    // The Файл actions are created with no menu, since Add then adds them nowhere. They are
    // inserted below in a fixed order.
    QMenu* const fileItems = nullptr; // put in place below
    QAction* print = Add(fileItems, "PrintReport", QStringLiteral("Печать..."),
                         QStringLiteral("Просмотр и печать отчёта о конфигурации"));
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &TFieldTools::PrintExecute);
    connect(Add(fileItems, "SaveReport", QStringLiteral("Сохранить отчёт..."),
                QStringLiteral("Сохранить отчёт о конфигурации в файл PDF или HTML")),
            &QAction::triggered, this, &TFieldTools::SaveReportExecute);
    connect(Add(fileItems, "ExportPhones", QStringLiteral("Экспорт номеров телефонов..."),
                QStringLiteral("Сохранить номера телефонов соединений в файл CSV")),
            &QAction::triggered, this, [this] { ExportExecute(false); });
    connect(Add(fileItems, "ExportKeys", QStringLiteral("Экспорт таблицы ключей..."),
                QStringLiteral("Сохранить таблицу ключей TOUCH в файл CSV")),
            &QAction::triggered, this, [this] { ExportExecute(true); });
    connect(Add(fileItems, "ImportCsv", QStringLiteral("Импорт..."),
                QStringLiteral("Загрузить номера телефонов или таблицу ключей из файла CSV")),
            &QAction::triggered, this, &TFieldTools::ImportExecute);
    // at is the index of Закрыть among the menu's actions, or -1 when it is not found.
    const QList<QAction*> own = file->actions();
    const qsizetype at = own.indexOf(close);
    // The separator before Закрыть stays where it is; these come before it.
    QAction* before = at > 0 ? own[at - 1] : nullptr;
    // For [Открыть, Сохранить, separator, Закрыть], at is 3 and before is the separator, so the
    // new separator and items go ahead of it. When before is null (Закрыть first or missing),
    // everything is appended at the end.
    file->insertSeparator(before);
    // Looked up by object name on the form, which Add made their parent.
    for (const char* name : {"PrintReport", "SaveReport", "ExportPhones", "ExportKeys", "ImportCsv"})
        file->insertAction(before, form.findChild<QAction*>(QString::fromLatin1(name)));

    // Правка, a menu of its own between Файл and Настройка.
    QMenuBar* bar = form.menuBar();
    // An existing Правка menu is reused, with a separator before Найти. Otherwise a new one is
    // created and placed before Настройка, or at the end of the bar when that menu is not found.
    QMenu* edit = bar->findChild<QMenu*>(QStringLiteral("MenuEdit"));
    if (edit == nullptr) {
        edit = new QMenu(QStringLiteral("Правка"), bar);
        edit->setObjectName(QStringLiteral("MenuEdit"));
        const QMenu* settings = bar->findChild<QMenu*>(QStringLiteral("MenuSettings"));
        bar->insertMenu(settings != nullptr ? settings->menuAction() : nullptr, edit);
    } else {
        edit->addSeparator();
    }
    QAction* find = Add(edit, "Find", QStringLiteral("Найти..."),
                        QStringLiteral("Найти поле по названию или значению и показать его страницу"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, &TFieldTools::FindExecute);

    // Контроллер: after a separator at the end.
    controller->addSeparator();
    connect(Add(controller, "CheckConf", QStringLiteral("Проверить конфигурацию"),
                QStringLiteral("Найти настройки, с которыми контроллер не сделает того, что от него ждут")),
            &QAction::triggered, this, &TFieldTools::CheckExecute);
    askBeforeProgramming_ = Add(
        controller, "AskBeforeProgramming", QStringLiteral("Проверять конфигурацию перед программированием"),
        QStringLiteral("Спрашивать перед программированием, если проверка нашла ошибки"));
    askBeforeProgramming_->setCheckable(true);
    // Asking before programming is on unless the settings file says otherwise.
    askBeforeProgramming_->setChecked(settings_->value(kAskKey, true).toBool());
    connect(askBeforeProgramming_, &QAction::toggled, this, [this](bool on) {
        // sync writes the file at once instead of waiting until settings_ is destroyed.
        settings_->setValue(kAskKey, on);
        settings_->sync();
    });
    backupBeforeProgramming_ = Add(
        controller, "BackupBeforeProgramming",
        QStringLiteral("Сохранять конфигурацию контроллера перед программированием"),
        QStringLiteral("Перед программированием считать конфигурацию контроллера и сохранить её в истории"));
    backupBeforeProgramming_->setCheckable(true);
    backupBeforeProgramming_->setChecked(settings_->value(kBackupKey, false).toBool());
    connect(backupBeforeProgramming_, &QAction::toggled, this, [this](bool on) {
        settings_->setValue(kBackupKey, on);
        settings_->sync();
    });
}

TFieldTools::~TFieldTools() = default;

QString TFieldTools::StartFolder(const QString& kind) const {
    // Where a file of this kind was chosen last; else beside the
    // configuration file in use.
    const QString last = gui::LastFolder(kind);
    return last.isEmpty() ? form_.FileFolder() : last;
}

// Every action is owned by the form, not by a menu, which is what lets findChild on the form find
// it by name.
QAction* TFieldTools::Add(QMenu* menu, const char* name, const QString& text, const QString& tip) {
    auto* action = new QAction(text, &form_);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(tip);
    if (menu != nullptr)
        menu->addAction(action);
    return action;
}

bool TFieldTools::BackupBeforeProgramming() const {
    return backupBeforeProgramming_->isChecked();
}

// With the option off, programming goes ahead without checking. Otherwise the page is stored first
// so the check sees the latest edits. Only findings of Error severity block the run or are listed.
bool TFieldTools::ReadyToProgram() {
    if (!askBeforeProgramming_->isChecked())
        return true;
    form_.StorePage(form_.SelectedIndex());
    const auto findings = config::CheckConfiguration(form_.Image());
    if (!config::HasErrors(findings))
        return true;
    QString text = QStringLiteral("Проверка конфигурации нашла ошибки:\n");
    int listed = 0;
    // listed++ counts errors only, so warnings never use up places. With 15 errors, 12 are listed
    // and the user is pointed to the checks dialog for all of them.
    for (const config::Finding& f : findings)
        if (f.severity == config::Severity::Error && listed++ < kListedProblems)
            text += QStringLiteral("\n• ") + Q(f.text);
    text += QStringLiteral("\n\n(Контроллер → Проверить конфигурацию: все замечания со страницами.)"
                           "\n\nПрограммировать всё равно?");
    // No is the default button, so pressing Enter does not start programming.
    return dialogs_.Ask(&form_, QMessageBox::Warning, QStringLiteral("Программирование"), text,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TFieldTools::FindExecute() {
    form_.StorePage(form_.SelectedIndex());
    // A chosen field is shown in the form at once through ShowField while the modal dialog stays
    // open.
    TFindDialog dialog(
        config::ShownFields(form_.Image()), [](int page) { return Q(config::PageCaption(page)); }, &form_);
    connect(&dialog, &TFindDialog::FieldChosen, this, [this](int index, int field, int record) {
        form_.ShowField(index, config::FieldId(field), record);
    });
    // Emitted before exec, so a receiver can reach the dialog while it runs.
    emit FindDialogOpened(&dialog);
    dialog.exec();
}

void TFieldTools::CheckExecute() {
    form_.StorePage(form_.SelectedIndex());
    TChecksDialog dialog(
        config::CheckConfiguration(form_.Image()), [](int page) { return Q(config::PageCaption(page)); },
        &form_);
    connect(&dialog, &TChecksDialog::FieldChosen, this, [this](int index, int field, int record) {
        form_.ShowField(index, config::FieldId(field), record);
    });
    emit ChecksDialogOpened(&dialog);
    dialog.exec();
}

std::string TFieldTools::ReportHtml() {
    form_.StorePage(form_.SelectedIndex());
    config::ReportInfo info;
    // The file name comes from status panel 0 and the firmware from panel 2, trimmed.
    info.fileName = form_.StatusPanelText(0).toStdString();
    // The same date form as gkt's report, whatever the locale.
    info.date = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
    info.firmware = form_.StatusPanelText(2).trimmed().toStdString();
    return config::ReportHtml(form_.Image(), info);
}

void TFieldTools::PrintExecute() {
    const std::string html = ReportHtml();
    // The handler below captures html by reference. html outlives it because preview.exec blocks
    // until the preview closes.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Конфигурация GSM контроллера GKT4100"));
    QPrintPreviewDialog preview(&printer, &form_);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Each repaint of the preview builds a new text document from the same HTML.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&html](QPrinter* p) {
        QTextDocument document;
        report::SetUpDocument(document, html);
        document.print(p);
    });
    emit PrintPreviewOpened(&preview);
    preview.exec();
}

void TFieldTools::SaveReportExecute() {
    const QString caption = QStringLiteral("Сохранить отчёт");
    const QFileInfo current(form_.StatusPanelText(0));
    QString name = dialogs_.SaveFileName(
        &form_, caption, StartFolder(kReportKind), current.completeBaseName() + QStringLiteral(".pdf"),
        QStringLiteral("Документ PDF (*.pdf);;Страница HTML (*.html *.htm)"));
    if (name.isEmpty())
        return;
    // The suffix picks the format: html or htm writes HTML, anything else writes PDF. "report.txt"
    // becomes "report.txt.pdf", and "report" becomes "report.pdf".
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    if (!html && suffix != QLatin1String("pdf"))
        name += QStringLiteral(".pdf");
    const std::string document = ReportHtml();
    const bool written = html ? savefile::WriteWhole(name.toStdString(), document)
                              : report::WritePdf(document, name.toStdString());
    if (!written)
        dialogs_.Warning(&form_, caption, QStringLiteral("Невозможно сохранить файл"));
    else
        gui::RememberFolder(kReportKind, name);
}

void TFieldTools::ExportExecute(bool keys) {
    const QString caption =
        keys ? QStringLiteral("Экспорт таблицы ключей") : QStringLiteral("Экспорт номеров телефонов");
    const QFileInfo current(form_.StatusPanelText(0));
    // The default name is the current file's base name plus a suffix, so site.cnt gives
    // site-номера.csv or site-ключи.csv.
    const QString name = dialogs_.SaveFileName(
        &form_, caption, StartFolder(kCsvKind),
        current.completeBaseName() + (keys ? QStringLiteral("-ключи.csv") : QStringLiteral("-номера.csv")),
        QStringLiteral("Файлы CSV (*.csv)"));
    if (name.isEmpty())
        return;
    form_.StorePage(form_.SelectedIndex());
    if (!savefile::WriteWhole(
            name.toStdString(),
            config::WriteCsv(form_.Image(), keys ? config::CsvTable::Keys : config::CsvTable::Phones)))
        dialogs_.Warning(&form_, caption, QStringLiteral("Невозможно сохранить файл"));
    else
        gui::RememberFolder(kCsvKind, name);
}

void TFieldTools::ImportExecute() {
    const QString caption = QStringLiteral("Импорт");
    const QString name =
        dialogs_.OpenFileName(&form_, caption, StartFolder(kCsvKind), QStringLiteral("Файлы CSV (*.csv)"));
    if (name.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if reading or import then fails.
    gui::RememberFolder(kCsvKind, name);
    std::string text;
    // Reads up to one byte past the limit, so a file of exactly 1 MiB passes and a longer one is
    // refused without reading the rest.
    if (!savefile::ReadUpTo(name.toStdString(), size_t(kCsvMaxBytes) + 1, text) ||
        text.size() > size_t(kCsvMaxBytes)) {
        dialogs_.Warning(&form_, caption, QStringLiteral("Невозможно открыть файл"));
        return;
    }
    form_.StorePage(form_.SelectedIndex());
    // Import works on a copy, so the document changes only when no problems were found.
    config::ConfigImage image = form_.Image();
    // The header tells which table the file holds.
    auto problems = config::ReadCsv(text, config::CsvTable::Phones, image);
    if (problems.size() == 1 && problems[0].line == 1) {
        auto keys = config::ReadCsv(text, config::CsvTable::Keys, image);
        if (keys.empty() || keys[0].line != 1 || keys.size() > 1)
            problems = std::move(keys);
        else
            problems[0].text = "Первая строка должна быть заголовком «Соединение;Номер» или "
                               "«№;Код ключа TOUCH;Имя пользователя».";
    }
    if (!problems.empty()) {
        QString list;
        int listed = 0;
        for (const config::CsvProblem& p : problems)
            if (listed++ < kListedProblems)
                list += QStringLiteral("\nСтрока %1: %2").arg(p.line).arg(Q(p.text));
        // With 20 problems, 12 are listed and then "… и ещё 8".
        if (problems.size() > size_t(kListedProblems))
            list += QStringLiteral("\n… и ещё %1").arg(problems.size() - size_t(kListedProblems));
        dialogs_.Warning(&form_, caption,
                         QStringLiteral("Файл не загружен, конфигурация не изменена.\n%1").arg(list));
        return;
    }
    // One Edit of kind TableImport replaces the whole image. The selected page is then redrawn
    // from it and the key table is mirrored.
    form_.Document().Edit(config::ChangeKind::TableImport, [&](config::ConfigImage& into) { into = image; });
    form_.ShowPage(form_.SelectedIndex());
    form_.MirrorKeyTable();
}

} // namespace ostrel
