// Shared between the group printers and the code-data printers.
#pragma once

namespace kodra {

// True once a code has been set up in the current run: the information-set
// record and the code array hold storage, so the code-data print codes have
// something to read.
bool code_data_ready();

}  // namespace kodra
