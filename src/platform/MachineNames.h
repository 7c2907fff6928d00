#pragma once

#include <string>
#include <vector>

namespace zelvane {

// The names a viewer on the network may reach this machine by: its host
// name, that name under .local, and its addresses (IPv6 ones only without a
// scope, which a Host header cannot carry).
std::vector<std::string> machineNames();

} // namespace zelvane
