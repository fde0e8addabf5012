// What the tests of the cursor boxes on the charts' axes compare: the axis labels drawn with
// the cursor hidden, and those drawn beside a cursor box.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"

namespace charttest {

// An axis label as drawn: its text and the area the text takes.
struct AxisLabel {
  std::string text;
  gfx::Rect bounds;
};

// Expects the labels drawn beside the cursor's box (`shown`) to be exactly those of `labels`
// (drawn with the cursor hidden) that the box leaves wholly clear, in their places and order,
// so none touches the box. Answers whether the box left any label out.
inline bool expectTheLabelsClearOfTheBox(const std::vector<AxisLabel>& labels, const std::vector<AxisLabel>& shown,
                                         const gfx::Rect& box) {
  std::vector<AxisLabel> expected;
  for (const AxisLabel& label : labels) {
    if (!box.intersects(label.bounds)) expected.push_back(label);
  }
  EXPECT_EQ(shown.size(), expected.size());
  for (std::size_t k = 0; k < std::min(shown.size(), expected.size()); ++k) {
    EXPECT_EQ(shown[k].text, expected[k].text);
    EXPECT_EQ(shown[k].bounds, expected[k].bounds) << shown[k].text;
    EXPECT_FALSE(box.intersects(shown[k].bounds)) << shown[k].text << " beside the box";
  }
  return expected.size() < labels.size();
}

}  // namespace charttest
