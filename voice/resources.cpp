#include "voice/resources.h"

#include <QFont>
#include <QWidget>

static void InitResource() {
    Q_INIT_RESOURCE(vokalo);
}

namespace vokalo {

void InitVokaloResources() {
    static const bool once = (InitResource(), true);
    (void)once;
}

void UseVokaloFont(QWidget* window) {
    QFont font = window->font();
    font.setPointSize(8);
    window->setFont(font);
}

} // namespace vokalo
