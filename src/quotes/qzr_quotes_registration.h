// The quotes library's registration: the quote views and pages other libraries make by
// class name. Calls the framework's registration first; registers once.
#pragma once

void qzrRegisterQuotesClasses();
