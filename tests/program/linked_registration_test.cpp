// A page class of a linked library that was never registered answers NO silently; so every
// test program checks that each registering library it links has registered, and that its
// registration functions register the registering libraries they link.
#include <gtest/gtest.h>

#include "platform/sys/class_registry.h"
#include "program/linked_registration.h"

TEST(LinkedLibraries, EveryRegisteringLibraryLinkedHasRegistered) {
  EXPECT_EQ(sys::ClassRegistry::shared().registeredLibraries(), qzrtest::linkedRegisteringLibraries());
}
