#pragma once
#include <string>

// The folder of the running executable, ending with "/", in the file system's own bytes; "./"
// when the kernel does not say.
std::string ExecutableFolder();
