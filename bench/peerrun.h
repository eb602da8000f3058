#pragma once
// The engine and its peer measured in turn on the same input inside one
// benchmark, so that both see the same machine load; the medians of the
// turns and their ratio go to the benchmark's counters and to a summary
// printed after the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace peerrun {

struct tRow {
    std::string name;
    std::string unit;
    double engine;
    double peer;
    // The ratio is engine / peer either way: above 1 is better for a
    // throughput, worse for a time.
    bool throughput;
};

inline std::vector<tRow>& rows()
{
    static std::vector<tRow> all;
    return all;
}

inline double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

// The thread's processor time: the machine is shared with other work, and
// time spent waiting for a core is neither side's.
inline double now()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The medians of the turns as the figures (`perTurn` turns seconds into a
// time per item, or into bytes per second for a throughput) and their ratio.
template <typename tFigure>
void report(benchmark::State& state, const std::string& name, const char* unit, bool throughput,
            const std::vector<double>& engineTimes, const std::vector<double>& peerTimes, tFigure&& perTurn)
{
    double e = perTurn(median(engineTimes));
    double p = perTurn(median(peerTimes));
    state.counters["engine"] = e;
    state.counters["peer"] = p;
    state.counters["ratio"] = e / p;
    rows().push_back({name, unit, e, p, throughput});
}

// Engine and peer in turn, each returning the seconds it measured; which
// one goes first changes from turn to turn.
template <typename tEngine, typename tPeer, typename tFigure>
void alternate(benchmark::State& state, const std::string& name, const char* unit, bool throughput,
               tEngine&& engine, tPeer&& peer, tFigure&& perTurn)
{
    std::vector<double> engineTimes, peerTimes;
    bool engineFirst = true;
    for (auto _ : state) {
        double e, p;
        if (engineFirst) {
            e = engine();
            p = peer();
        } else {
            p = peer();
            e = engine();
        }
        engineFirst = !engineFirst;
        engineTimes.push_back(e);
        peerTimes.push_back(p);
        state.SetIterationTime(e + p);
    }
    report(state, name, unit, throughput, engineTimes, peerTimes, perTurn);
}

inline void printSummary(const char* engineName, const char* peerName)
{
    for (const tRow& row : rows())
        std::printf("%-44s %s %.4g %s, %s %.4g %s, ratio %.3f%s\n", row.name.c_str(), engineName, row.engine,
                    row.unit.c_str(), peerName, row.peer, row.unit.c_str(), row.engine / row.peer,
                    row.throughput ? " (speed, higher is better)" : " (time, lower is better)");
}

} // namespace peerrun

// A main that runs the benchmarks and then prints the engine / peer summary.
#define PEERRUN_MAIN(engineName, peerName)                                                                             \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                                              \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        peerrun::printSummary(engineName, peerName);                                                                   \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
