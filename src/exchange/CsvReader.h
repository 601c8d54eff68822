#pragma once
// Splitting CSV text (RFC 4180 and what spreadsheets and GIS tools write) into records, one at a
// time, so that a large file is never held as a table.
//
// The delimiter is found from the header line: of ",", ";" and tab, the one that occurs most
// often in it outside quotes ("," when none does, and on a tie in that order). Records end with
// CRLF, LF or CR (old Mac files); a quoted field may hold delimiters, doubled quotes and line
// breaks; anything after a closing quote up to the next delimiter is kept as text. Empty lines
// and lines of blanks (spaces and tabs) are skipped. A UTF-8 byte order mark at the start is
// skipped. Rows are numbered as a spreadsheet shows them: the first line is row 1.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    std::size_t Row = 0;  // the line on which the record starts, from 1
    std::vector<std::string> Fields;
};

class CsvReader {
  public:
    explicit CsvReader(std::string_view text);

    char Delimiter() const { return delimiter_; }

    // Reads the next record into `record` (its fields' buffers are reused). False at the end of
    // the text, or on an error, which `error` then holds ("row N: why"; empty at the end).
    bool Next(CsvRecord& record, std::string& error);

  private:
    bool AtLineEnd(std::size_t at) const;
    void SkipLineEnd();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    char delimiter_ = ',';
};
