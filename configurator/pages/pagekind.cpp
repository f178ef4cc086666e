#include "configurator/pages/pagekinds.h"

#include "configurator/pages/pagewidgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

namespace pages {

namespace {
constexpr double kPageFontPoints = 8;
}

PageKind::PageKind(PageContext& context, const char* panelName)
    : context_(context), panel_(pagewidgets::Named(new QWidget(context.pageArea), panelName)) {
    panel_->setAutoFillBackground(true);
    // Group captions sit on the frame line, between the blanks they carry.
    panel_->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 7px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; top: 0px;"
        " background-color: palette(window); }"));
    panel_->setGeometry(context.pageArea->rect());
    panel_->show();
}

QGroupBox* PageKind::ReactionLists(const char* caption, const char* const (&names)[4],
                                   const config::FieldId (&fields)[4]) {
    QComboBox* lists[4];
    QGroupBox* group = pagewidgets::ReactionGroup(caption, lists, names);
    for (int i = 0; i < 4; ++i)
        Bind(lists[i], fields[i]);
    return group;
}

QWidget* PageKind::ControlOf(config::FieldId field, int record) const {
    for (const pagefields::Binding& b : bindings_)
        if (b.field == field && (b.fixedRecord < 0 || b.fixedRecord == record))
            return b.control;
    return nullptr;
}

void PageKind::SetPageFont() {
    // The pages are dense: a small, narrow face (where the system has one)
    // keeps the longest captions whole. Set on every control, since a style
    // sheet stops the parent's font from reaching its children.
    QFont font = panel_->font();
    font.setPointSizeF(kPageFontPoints);
    font.setStretch(QFont::SemiCondensed);
    panel_->setFont(font);
    for (QWidget* w : panel_->findChildren<QWidget*>()) {
        QFont own = font;
        own.setBold(w->font().bold());
        w->setFont(own);
    }
}

} // namespace pages
