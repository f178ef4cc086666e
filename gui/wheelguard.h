#pragma once
// The mouse wheel changes a list, an up-down or a slider only while that
// control has the keyboard focus; a wheel turned over an unfocused control
// goes on to its parent (which may scroll) or does nothing. Resting the
// pointer on a control must never change a setting by itself.

class QWidget;

namespace gui {

// Guards every QComboBox, QAbstractSpinBox and QAbstractSlider below root
// (created so far) and gives each Qt::StrongFocus, so that a click or Tab
// focuses it but the wheel does not.
void GuardWheel(QWidget* root);

} // namespace gui
