// The device's machine identifier (uname's machine field: "x86_64" here, "iPhone3,1" on a
// phone) and the model name the known-models table gives it.
#pragma once
#include <string>
#include <string_view>

// The machine identifier; empty when the system does not say.
std::string qzrMachineIdentifier();
// The model name of a machine identifier ("iPhone3,1" -> "iPhone4", "x86_64" ->
// "Simulator"); unknown identifiers come back as they are.
std::string qzrMachineName(std::string_view identifier);
