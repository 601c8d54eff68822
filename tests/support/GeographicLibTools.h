#pragma once
// GeographicLib's own command-line solvers (GeodSolve, RhumbSolve, from geographiclib-tools),
// run on lines of input, for checking the program's routes against them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

// Runs one of GeographicLib's solvers with `argv` over `lines` and returns the numbers of each
// output line, read without regard to the locale.
inline std::vector<std::vector<long double>> SolverRows(const std::vector<std::string>& argv,
                                                        const std::vector<std::string>& lines) {
    std::string input;
    for (const std::string& line : lines) {
        input += line + "\n";
    }
    const ProgramResult result = RunProgram(argv, input);
    EXPECT_EQ(result.Status, 0) << argv[0] << " failed (geographiclib-tools is installed by "
                                << "tools/setup.sh): " << result.Err;
    std::istringstream text(result.Out);
    std::vector<std::vector<long double>> rows;
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<long double> row;
        for (long double v = 0; fields >> v;) {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), lines.size()) << result.Out;
    return rows;
}

// Runs `solver` ("GeodSolve" or "RhumbSolve") in inverse mode at 9 digits of precision relative
// to a metre over `lines` ("LAT1 LON1 LAT2 LON2" each). GeodSolve prints the initial azimuth,
// the final azimuth and the distance; RhumbSolve the bearing, the distance and the area.
inline std::vector<std::vector<long double>> SolveInverse(const std::string& solver,
                                                          const std::vector<std::string>& lines) {
    return SolverRows({solver, "-i", "-p", "9"}, lines);
}

// How far apart two bearings (degrees) are on the circle: 180 and -180 are one direction.
inline long double AngleApart(long double a, long double b) {
    const long double d = std::fmod(std::fabs(a - b), 360.0L);
    return std::min(d, 360.0L - d);
}
