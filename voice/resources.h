#pragma once
// The program's artwork lives in a static library, where nothing would pull
// it in: register it before the first window. Safe to call more than once.

namespace vokalo {

void InitVokaloResources();

} // namespace vokalo
