// The one image loader of the application: lookup by name in the brand and generic resource
// bundles' "image" folders with skin, "@2x" and ".9" variants, then the platform's named
// images; and a 1 x 1 image of a colour.
#pragma once
#include <string_view>

#include "platform/gfx/image.h"

gfx::ImagePtr imageQzrNamed(std::string_view name);
gfx::ImagePtr qzrCreateImageWithColor(const gfx::Color& color);
