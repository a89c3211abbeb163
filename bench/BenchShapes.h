#pragma once

// The files the loads are measured on, and the readers that load them: the key map's own and,
// in the peers' benchmark, other INI readers, each as a process would use it once.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace keymap::bench {

enum class TShape {
    ThreeLines,       // the map alone, as the program ships it
    MapAtTheLimit,    // the map alone, its short key names filling the 16,384-byte name list
    SmallSections,    // 10 MB of sections of three or four lines, then a map of two keys
    LargeSections,    // 10 MB of sections of a hundred entries, then a map of 4,000 keys
    CrLf,             // SmallSections with CR LF line ends
    Utf16Le,          // SmallSections as UTF-16, little-endian, with its byte-order mark
    Utf16Be,          // the same, big-endian
    SmallSections100, // SmallSections, 100 MB
    HugeValue,        // the map with one entry whose value is a 100 MB line
    HugeName,         // the map with one entry whose name is a 100 MB line
    HugeHeader,       // a 100 MB header line before the map
};

struct TShapeInfo {
    TShape Shape;
    std::string_view Name;
    bool Utf16 = false;
};

// Every shape, in the order the benchmarks run.
[[nodiscard]] const std::vector<TShapeInfo>& Shapes();

// The file of Shape, written on first use into a folder of this run's own, which is removed
// when the process ends.
[[nodiscard]] const std::string& ShapeFile(TShape Shape);

// A reader measured on the shapes: Load reads the section [KeyboardMap] of File once, as a
// process at its start would, and answers whether MoveUp and Close came out as Ctrl+U and Esc.
struct TReader {
    std::string_view Name;
    bool (*Load)(const std::string& File);
    bool ReadsUtf16 = false;
};

// The readers linked in, the key map's first.
[[nodiscard]] std::vector<TReader>& Readers();

// Adds a reader to Readers() at start-up.
struct TRegisterReader {
    explicit TRegisterReader(const TReader& Reader);
};

// Registers, for every shape: each reader's warm loop and cold single loads, and both floors.
void RegisterLoadBenchmarks();

// The child's side of a cold load: when the arguments ask for one, runs it, writes its time
// and memory to standard output and answers true; the caller then exits.
bool RunColdChild(int Argc, char** Argv);

} // namespace keymap::bench
