// The message IDs the shipped menus, function lists and grids carry: every menu entry of the
// property lists a device reads ("icon|title|ID|sub-list|", and the configuration's grid
// cells "image|caption|ID"), each list file taken from the first bundle that has it (on a
// tablet its overlay first, then the brand's, then the generic one).
#pragma once
#include <cstdint>
#include <vector>

std::vector<int64_t> shippedMenuMessageIds(bool tablet);
