/*
 * Checks the two operations that keep attribute runs in step with a text: adding attributes to a
 * range, and adjusting the runs when part of the text is replaced. Runs are expected sorted and
 * apart, with gaps where the text has no attributes. Both tests go through a table of cases and
 * compare the complete list, so an extra, split or unmerged run fails too.
 */
#include "platform/gfx/text_attributes.h"

#include <gtest/gtest.h>

#include <vector>

namespace gfx {
namespace {

// An empty optional means the attribute is not set, so adding such a value leaves what a run
// already has there.
const TextAttributes kRed{Color::red(), std::nullopt, std::nullopt};
const TextAttributes kBlue{Color::blue(), std::nullopt, std::nullopt};
const TextAttributes kUnderline{std::nullopt, std::nullopt, true};
const TextAttributes kRedUnderlined{Color::red(), std::nullopt, true};
const TextAttributes kBlueUnderlined{Color::blue(), std::nullopt, true};

TEST(TextAttributesTest, AddingKeepsRunsSortedApartAndMergesAttributes) {
  struct Add {
    std::size_t start, length;
    TextAttributes attributes;
  };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    TextRuns expected;
  } cases[] = {
      {"one run", {{2, 3, kRed}}, {{2, 3, kRed}}},
      {"empty range or no attribute adds nothing", {{2, 0, kRed}, {4, 2, TextAttributes{}}}, {}},
      {"a later colour replaces the earlier one where they overlap",
       {{0, 6, kRed}, {4, 4, kBlue}},
       {{0, 4, kRed}, {4, 4, kBlue}}},
      {"another attribute joins the colour there",
       {{0, 6, kRed}, {2, 2, kUnderline}},
       {{0, 2, kRed}, {2, 2, kRedUnderlined}, {4, 2, kRed}}},
      {"a range over a gap fills it",
       {{0, 2, kRed}, {6, 2, kRed}, {1, 6, kUnderline}},
       {{0, 1, kRed}, {1, 1, kRedUnderlined}, {2, 4, kUnderline}, {6, 1, kRedUnderlined}, {7, 1, kRed}}},
      {"equal neighbours join", {{0, 2, kRed}, {2, 3, kRed}}, {{0, 5, kRed}}},
      {"covering everything again", {{3, 2, kRed}, {0, 9, kBlue}}, {{0, 9, kBlue}}},
      {"before an existing run", {{6, 2, kRed}, {1, 2, kBlue}}, {{1, 2, kBlue}, {6, 2, kRed}}},
  };
  for (const Case& c : cases) {
    TextRuns runs;
    // The order of the adds matters, since a later colour wins over an earlier one.
    for (const Add& a : c.adds) addTextAttributes(runs, a.start, a.length, a.attributes);
    EXPECT_EQ(runs, c.expected) << c.name;
  }
}

TEST(TextAttributesTest, EditsMoveRunsAndTheReplacedTextLosesItsAttributes) {
  const TextRuns base = {{2, 4, kRed}, {8, 2, kBlueUnderlined}};  // bytes 2-5 red, 8-9 blue
  struct Case {
    const char* name;
    std::size_t start, removed, inserted;
    TextRuns expected;
  } cases[] = {
      {"insert before every run", 0, 0, 3, {{5, 4, kRed}, {11, 2, kBlueUnderlined}}},
      {"insert inside a run splits it", 4, 0, 1, {{2, 2, kRed}, {5, 2, kRed}, {9, 2, kBlueUnderlined}}},
      {"delete inside a run shortens it", 3, 2, 0, {{2, 2, kRed}, {6, 2, kBlueUnderlined}}},
      {"replace across two runs", 5, 4, 1, {{2, 3, kRed}, {6, 1, kBlueUnderlined}}},
      {"delete a whole run", 1, 6, 0, {{2, 2, kBlueUnderlined}}},
      {"append after every run", 10, 0, 5, base},
  };
  for (const Case& c : cases) {
    TextRuns runs = base;
    // Replacing bytes 5-8 by one byte leaves red on 2-4, and blue's remaining byte 9 moves to 9 -
    // 4 + 1 = 6. Inserted bytes get no attributes, which is why an insertion inside a run splits
    // it.
    replaceInTextRuns(runs, c.start, c.removed, c.inserted);
    EXPECT_EQ(runs, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace gfx
