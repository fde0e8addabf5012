// The trade library's registration: the class hooks of the trading login registry the hub
// calls by name. Calls the framework's registration first; made once.
#pragma once

void qzrRegisterTradeClasses();
