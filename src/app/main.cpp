// The main routine: the program (ui/MainProgram.h).

#include "ui/MainProgram.h"

int main(int argc, char* argv[]) {
    return RunMainProgram(argc, argv);
}
