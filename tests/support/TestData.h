/*
 * Reads a whole fixture in binary mode into a string, so its bytes arrive unchanged, and throws if
 * it cannot be opened.
 */
#pragma once
// The bytes of a fixture under tests/data/.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

inline std::string TestData(const std::string& name) {
    std::ifstream in(std::string(QUILLMAP_TEST_DATA) + "/" + name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing test data " + name);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
