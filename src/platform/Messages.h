#pragma once
// The program's message box, as a replaceable handler: the application installs a modal box,
// tests install a recorder. Core code shows its validation messages only through ShowMessage.

#include <functional>
#include <string>

using MessageHandler = std::function<void(const std::string&)>;

// Shows `text` (UTF-8) through the current handler and returns when it is dismissed.
// With no handler installed the text goes to standard error.
void ShowMessage(const std::string& text);

// Installs `handler` and returns the one it replaces (possibly empty).
MessageHandler SetMessageHandler(MessageHandler handler);
