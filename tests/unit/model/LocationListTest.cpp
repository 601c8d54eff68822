#include <gtest/gtest.h>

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
}  // namespace
