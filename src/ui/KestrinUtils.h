#pragma once
// Helpers for multi-line text boxes: turning hard-broken lines into flowing paragraphs, and
// setting the inner margins inside which a box lays out its text.

#include <QTextEdit>
#include <string>

// Joins hard-broken lines into paragraphs. `text` uses CR LF line ends; a line break followed
// by an empty line (CR LF CR LF) is a paragraph break and stays, every other CR LF becomes one
// space, and a CR CR pair already in the text also comes out as a paragraph break. Scanning is
// left to right with no overlapping matches, so applying it twice changes nothing more.
std::string ReformatMemoText(const std::string& text);

// A memo: a QTextEdit whose formatting rectangle can be set from outside, as SetMemoMargins
// needs. The margins are the viewport's, so the text stays inside them also while scrolling.
class TMemo : public QTextEdit {
    Q_OBJECT

  public:
    using QAbstractScrollArea::setViewportMargins;
    using QAbstractScrollArea::viewportMargins;
    using QTextEdit::QTextEdit;
};

// The memo's whole text with CR LF line ends, and setting it from such a text; the memo itself
// holds its line breaks as "\n".
std::string MemoText(const QTextEdit& memo);
void SetMemoText(QTextEdit& memo, const std::string& text);

// Rewrites the memo's whole text with ReformatMemoText and switches its word wrap on.
void ReformatMemo(QTextEdit& memo);

// Sets the formatting rectangle of `memo` to its client rectangle (the text area inside the
// frame and scroll bar) with the given margins taken off, in pixels. Each value is a margin's
// width measured from the client rectangle, not from the current formatting rectangle; a
// negative value leaves that edge where the client rectangle has it.
void SetMemoMargins(TMemo& memo, int Left, int Top, int Right, int Bottom);
