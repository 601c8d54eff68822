#pragma once
// The main routine of a benchmark of the real window: a Qt application (offscreen unless
// QT_QPA_PLATFORM names another platform, for example xcb under Xvfb) around Google Benchmark.

#include <benchmark/benchmark.h>

#include <QApplication>

inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QUILLMAP_BENCH_OFFSCREEN);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
