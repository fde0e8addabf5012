// The margin library's registration: the margin page and form bases, the order page and
// form, and the by-name setters the hub calls on the order page. Calls the trade library's
// registration first; made once.
#pragma once

void qzrRegisterMarginClasses();
