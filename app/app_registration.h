// The application's registration: every page class, hook and installed action of the
// libraries qzr-mobile links, made once at start-up by calling the registration function of
// the highest registering library (each calls those below it).
#pragma once
#include <cstdio>

void qzrRegisterApplicationClasses();

// Writes the registered class names, one a line, in order (qzr-mobile --list-classes).
void qzrPrintRegisteredClasses(std::FILE* out);
