// The equivalence program: menu, runs, print options.
#pragma once

namespace kodra {

// The equivalence program's menu; returns at its Exit item.
void equivalence_menu();

}  // namespace kodra
