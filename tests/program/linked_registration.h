// What a test program registers at start: the registration functions of the registering
// libraries it links, as the application's start-up calls them. CMake writes both functions
// for each program from the libraries it declares it uses.
#pragma once
#include <set>
#include <string>

namespace qzrtest {

// Calls the registration function of each registering library the program links that no
// other of them already calls.
void registerLinkedLibraries();
// Every registering library the program links, directly or through other libraries.
std::set<std::string> linkedRegisteringLibraries();

}  // namespace qzrtest
