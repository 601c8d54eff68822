#include "platform/IniKeyIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names that differ only in how their number is written are different keys, wherever the
// index keeps them (a numbered table or by name); the first line given a name keeps it.
TEST(IniKeyIndex, EachSpellingIsAKeyOfItsOwn) {
    IniKeyIndex index;
    const std::vector<std::string> names = {"listitem01",  "listitem1",
                                            "listitem001", "listitem10",
                                            "listitem010", "control01",
                                            "x1",          "listitem",
                                            "99",          "listitem123456789",
                                            "a1b02",       "listitem00",
                                            "listitem05",  "listitem99999999999999999999"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_TRUE(index.Emplace(names[k], k).second) << names[k];
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(index.Find(names[k]), k) << names[k];
        EXPECT_EQ(index.Emplace(names[k], 100 + k), std::make_pair(k, false)) << names[k];
    }
    EXPECT_EQ(index.Find("listitem02"), IniKeyIndex::None);
    EXPECT_EQ(index.Find("listitem123456788"), IniKeyIndex::None);

    index.Erase("listitem01");
    index.Erase("listitem123456789");
    EXPECT_EQ(index.Find("listitem01"), IniKeyIndex::None);
    EXPECT_EQ(index.Find("listitem1"), 1u);
    EXPECT_EQ(index.Find("listitem123456789"), IniKeyIndex::None);
    index.Set("listitem10", 7);
    EXPECT_EQ(index.Find("listitem10"), 7u);
    index.Set("listitem01", 8);
    EXPECT_EQ(index.Find("listitem01"), 8u);
}

// A long run of numbered keys, given in any order and past the table's first reach, is found
// line by line; a far number given first is found after the table grows past it.
TEST(IniKeyIndex, ALongRunIsFoundInAnyOrder) {
    IniKeyIndex index;
    index.Emplace("listitem20000", 1);
    for (std::size_t n = 30000; n-- > 1;) {
        const std::string digits = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
        index.Emplace("listitem" + digits, n == 20000 ? 999 : 10 + n);
    }
    EXPECT_EQ(index.Find("listitem20000"), 1u);
    EXPECT_EQ(index.Find("listitem09"), 19u);
    EXPECT_EQ(index.Find("listitem29999"), 30009u);
    index.Erase("listitem20000");
    EXPECT_EQ(index.Find("listitem20000"), IniKeyIndex::None);
}
}  // namespace
