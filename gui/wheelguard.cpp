/*
 * Installs one shared filter, owned by root, on every combo box, spin box and slider below root.
 * The filter swallows wheel events aimed at an unfocused control. Controls created after
 * GuardWheel runs are not guarded.
 */
#include "gui/wheelguard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace gui {

namespace {

class WheelGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* control = qobject_cast<QWidget*>(watched);
            if (control && !control->hasFocus()) {
                // Ignored and filtered: the application hands it to the parent.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

template <class Control> void Guard(QWidget* root, QObject* guard) {
    for (Control* c : root->findChildren<Control*>()) {
        // StrongFocus leaves out wheel focus, so turning the wheel cannot focus the control and so
        // get past the hasFocus check.
        c->setFocusPolicy(Qt::StrongFocus);
        c->installEventFilter(guard);
    }
}

} // namespace

void GuardWheel(QWidget* root) {
    if (!root)
        return;
    auto* guard = new WheelGuard(root);
    Guard<QComboBox>(root, guard);
    Guard<QAbstractSpinBox>(root, guard);
    Guard<QAbstractSlider>(root, guard);
}

} // namespace gui
