#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, and the median real time of every benchmark (in seconds, keyed
// by "name/args") kept for the table of targets printed after the run.
class BenchSummary final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The median in seconds; a negative value when the benchmark did not run.
    double median(const std::string& name) const;

    // Prints one line per target: the figure, the reference where the target is a
    // ratio, and PASS or MISS; then the server's other figures beside their references,
    // which have no target of their own. `taskDoneRoundTrips`: the requests one TaskDone
    // on the server waits for (negative when not measured). Returns whether every target
    // was met.
    bool printTargets(double peakMegabytes, double taskDoneRoundTrips) const;

private:
    std::map<std::string, double> m_medians;
};
