#include "platform/Messages.h"

#include <cstdio>
#include <utility>

namespace {
// The program's only global state: who shows messages.
MessageHandler& CurrentHandler() {
    static MessageHandler handler;
    return handler;
}
}  // namespace

void ShowMessage(const std::string& text) {
    // Copied so that a handler may replace itself while it runs.
    const MessageHandler handler = CurrentHandler();
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
