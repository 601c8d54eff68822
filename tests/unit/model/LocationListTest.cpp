#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/LocationList.h"

namespace {
// Records the notifications a view adapter would get, with the line count seen at each.
class RecordingObserver : public LocationListObserver {
  public:
    explicit RecordingObserver(const LocationList& list) : list_(list) {}
    std::vector<std::string> events;

    void BeforeInsert(std::size_t index) override {
        Note("before insert " + std::to_string(index));
    }
    void AfterInsert() override { Note("after insert"); }
    void BeforeRemove(std::size_t index) override {
        Note("before remove " + std::to_string(index));
    }
    void AfterRemove() override { Note("after remove"); }
    void BeforeReset() override { Note("before reset"); }
    void AfterReset() override { Note("after reset"); }
    void SelectionChanged() override { Note("selected " + std::to_string(list_.Selected())); }

  private:
    void Note(const std::string& what) {
        events.push_back(what + " @" + std::to_string(list_.Count()));
    }
    const LocationList& list_;
};

TEST(LocationList, TellsTheObserverBeforeAndAfterEachChange) {
    LocationList list;
    RecordingObserver observer(list);
    list.SetObserver(&observer);
    list.Append("a");
    list.Assign({"x", "y", "z"});
    list.Select(2);
    list.Remove(2);  // the selected last line: nothing stays selected
    list.Remove(7);  // no such line: nothing happens
    list.Clear();
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"before insert 0 @0", "after insert @1", "before reset @1",
                                        "after reset @3", "selected 2 @3", "before remove 2 @3",
                                        "after remove @2", "before reset @2", "after reset @0"}));
    EXPECT_EQ(list.Selected(), -1);
}

TEST(LocationList, LinesOwnTheirRecords) {
    LocationList list;
    list.Assign({"a", "b"});
    EXPECT_EQ(list.Record(0), nullptr);
    auto record = std::make_unique<TDefinedloc>();
    record->LocName = std::string("A");  // not the literal: GCC 12's false -Wrestrict (105329)
    list.Attach(0, std::move(record));
    ASSERT_NE(list.Record(0), nullptr);
    EXPECT_EQ(list.Record(0)->LocName, "A");
    list.ReleaseRecords();
    EXPECT_EQ(list.Record(0), nullptr);
    EXPECT_EQ(list.Text(0), "a");
    list.Select(5);  // out of range selects nothing
    EXPECT_EQ(list.Selected(), -1);
}

// A record stays with its line through inserts and removals before it, also when the list got
// its first record late and when its lines came from another list.
TEST(LocationList, RecordsFollowTheirLines) {
    LocationList list;
    list.Append("a");
    list.Append("b");
    auto b = std::make_unique<TDefinedloc>();
    b->PixelX = 2;
    list.Attach(1, std::move(b));
    list.Insert(0, "first");
    LocationList more;
    auto d = std::make_unique<TDefinedloc>();
    d->PixelX = 4;
    more.Append("c");
    more.Append("d", std::move(d));
    list.AppendAll(std::move(more));
    EXPECT_TRUE(more.Empty());
    list.Remove(1);  // "a"
    std::vector<std::string> texts;
    std::vector<int> pixels;
    for (std::size_t k = 0; k < list.Count(); ++k) {
        texts.emplace_back(list.Text(k));
        pixels.push_back(list.Record(k) ? list.Record(k)->PixelX : -1);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "b", "c", "d"}));
    EXPECT_EQ(pixels, (std::vector<int>{-1, 2, -1, 4}));
    EXPECT_THROW(list.Record(4), std::out_of_range);
}

// Lines removed by the thousand let their texts go once they outweigh the live ones; the
// lines that stay keep their texts, long lines and empty ones too.
TEST(LocationList, ManyRemovalsKeepTheRemainingTexts) {
    LocationList list;
    const std::string longLine(3000000, 'x');  // longer than any block of short lines
    list.Append(longLine);
    list.Append("");
    for (int k = 0; k < 200000; ++k) {
        list.Append("Place " + std::to_string(k) + "; 40 42 45.9936 N; 74 0 21.5 W");
    }
    list.Remove(0);
    while (list.Count() > 11) {
        list.Remove(list.Count() - 1);
    }
    ASSERT_EQ(list.Count(), 11u);
    EXPECT_EQ(list.Text(0), "");
    EXPECT_EQ(list.Text(1), "Place 0; 40 42 45.9936 N; 74 0 21.5 W");
    EXPECT_EQ(list.Text(10), "Place 9; 40 42 45.9936 N; 74 0 21.5 W");
}
}  // namespace
