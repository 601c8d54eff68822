#pragma once
// Runs a program to its end with a given standard input, and returns its standard output,
// standard error and exit status. Input and output go through files, so no pipe can fill up.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

struct ProgramResult {
    int Status = -1;  // the exit status; -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {},
                                const std::string& workingFolder = {}) {
    TempFolder io;
    io.Write("in", input);
    const std::string in = io.File("in");
    const std::string out = io.File("out");
    const std::string err = io.File("err");
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(errFd, 2) < 0 || (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    ProgramResult result;
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = io.Read("out");
    result.Err = io.Read("err");
    return result;
}
