/*
 * While a MessageRecorder lives it gets the messages, afterwards the handler set before it does;
 * that handler captures a local, so the test must take it out before returning.
 */
#include <gtest/gtest.h>

#include "support/MessageRecorder.h"

TEST(Messages, HandlerReceivesTextAndIsRestored) {
    std::vector<std::string> outer;
    const MessageHandler before =
        SetMessageHandler([&](const std::string& t) { outer.push_back(t); });
    {
        MessageRecorder recorder;
        ShowMessage("first");
        ShowMessage("second");
        EXPECT_EQ(recorder.messages, (std::vector<std::string>{"first", "second"}));
    }
    ShowMessage("after");
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
    SetMessageHandler(before);
}
