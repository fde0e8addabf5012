// Explicit registration of the quotes library's page classes and hooks (and the libraries
// below it).
#pragma once

void qzrRegisterQuotesClasses();
