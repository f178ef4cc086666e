/*
 * Registers the vokalo resources; the function-local static makes only the first call do it.
 */
#include "voice/resources.h"

#include <QtGlobal>

static void InitResource() {
    Q_INIT_RESOURCE(vokalo);
}

namespace vokalo {

void InitVokaloResources() {
    static const bool once = (InitResource(), true);
    (void)once;
}

} // namespace vokalo
