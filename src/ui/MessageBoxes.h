#pragma once
// The program's two kinds of modal box, both titled with the application's title and closed
// with OK: the message box of ShowMessage, and the error box that ends a failed handler.

#include <string>

inline constexpr const char* ApplicationTitle = "Quillmap";

// Installs the modal message box as the handler of ShowMessage (platform/Messages.h).
void InstallMessageBoxHandler();

// Shows `text` (UTF-8) in the error box: stop icon, OK button, over the active window.
void ShowErrorBox(const std::string& text);

// Asks `question` (UTF-8) with Yes and No, No the default; true for Yes.
bool AskYesNoBox(const std::string& question);
