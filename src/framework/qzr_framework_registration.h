// The page framework's registration: the page classes it makes by name, the hooks its
// classes answer by name, the actions it installs in its title bar and the web views' script
// panels (a page's alert and confirm in the message box). Registrations are builtin (they
// survive the test reset) and made once, whatever the number of calls.
//
// Rule of every library's registration function: it first calls the registration function
// of each registering library it links (below the framework only the communication layer
// installs anything: qzrRegisterCommServices), then registers its own; a program calls the
// function of its highest registering library once at start.
#pragma once

void qzrRegisterFrameworkClasses();
