#pragma once
// The numeric locale (LC_NUMERIC) for one test's life; the old one is put back at its end. The
// program asks the C library for the decimal mark, so this is what a user's locale changes.

#include <clocale>
#include <string>

class NumericLocale {
  public:
    explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};
