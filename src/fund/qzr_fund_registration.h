// The fund library's registration: the fund order pages and forms and the by-name setters
// the hub calls on them. Calls the trade library's registration first; made once.
#pragma once

void qzrRegisterFundClasses();
