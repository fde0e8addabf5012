// What the communication layer installs in the layers below it: the diagnostic report
// (qzrNewMSParse::UpLoadLogInfo) becomes the user record's log upload, so a failed record
// write reaches the server; and the application object's link starter (start-up's
// connections step makes and connects the links). Made once, whatever the number of calls; the registration
// function of every library above calls it first.
#pragma once

void qzrRegisterCommServices();
