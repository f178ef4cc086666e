#pragma once
// What the user sees of the field table: the caption of each page in the
// navigation tree, and for each field the page that shows it and the
// caption of its control there. The differences list, the checks, the
// report and the find list name fields by these.

#include "configurator/core/layout.h"

#include <string>
#include <string_view>

namespace config {

// The tree's caption of a page by its tree index ("Соединение 3", "Вход 5");
// empty outside 0 to 29.
std::string PageCaption(int index);

// The tree index of the page that shows a field's record; -1 for a field no
// page shows (the controller's own byte, the key records past the table).
int FieldPage(FieldId id, int record);

// The caption of the field's control as its page shows it, with the group it
// sits in where the page repeats a caption ("Дозвон: Количество",
// "При переходе в акт. сост.: Реле 1", "Точка 2, часы").
std::string FieldCaption(FieldId id, int record);

// The block as the user knows it: "настройки", "имена", "соединения", "ключи".
std::string_view BlockCaption(BlockKind b);

} // namespace config
