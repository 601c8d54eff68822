#pragma once
// Records every message shown while it lives, and restores the previous handler afterwards.

#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"

class MessageRecorder {
  public:
    MessageRecorder()
        : previous_(
              SetMessageHandler([this](const std::string& text) { messages.push_back(text); })) {}
    ~MessageRecorder() { SetMessageHandler(std::move(previous_)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> messages;

  private:
    MessageHandler previous_;
};
