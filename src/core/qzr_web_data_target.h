// The object that hooks meant for the web subsystem's shared web-data object (qzrHTTPData)
// are offered to: the navigation hooks of the page framework and the trade header's
// AddJYCommHeaderEx:withTokenType:. The web subsystem installs its object once it is made;
// until then a stand-in of the same class name answers, so hooks registered for
// "qzrHTTPData" are reached either way and an unregistered one does nothing.
#pragma once
#include <memory>

#include "platform/sys/object.h"

std::shared_ptr<sys::Object> qzrWebDataHookTarget();
// Held weakly: the web subsystem owns its object.
void qzrSetWebDataHookTarget(std::weak_ptr<sys::Object> target);
