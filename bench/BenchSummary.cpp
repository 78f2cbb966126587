/*
 * Collects benchmark medians during the console report and turns them into a table of targets. The
 * benchmark library calls ReportRuns for each group of runs; it passes them on to the console
 * output and keeps each median real time in seconds, keyed by name and arguments. printTargets
 * looks those medians up through median and checks each one against a ratio to a reference
 * benchmark, an absolute limit, or both, then prints PASS, MISS or not run. A second table shows
 * server figures beside their references without judging them.
 */
#include "BenchSummary.h"

#include <cstdio>

namespace {

// One table row. megabytes defaults to false, so rows written with five values are timed figures.
struct Line {
    std::string work;
    double figure;    // seconds, or megabytes for memory
    double reference; // seconds; 0 when the target is not a ratio
    double maxRatio;  // 0 when the target is not a ratio
    double maxFigure; // 0 when the figure has no limit of its own
    bool megabytes = false;
};

// A negative value means the benchmark did not run. Times choose their unit by size: 2.5 gives
// "2.500 s", 0.0042 gives "4.200 ms", and 2.5e-5 gives "25.00 us".
std::string format(double value, bool megabytes)
{
    char text[32];
    if (value < 0)
        return "not run";
    if (megabytes)
        std::snprintf(text, sizeof text, "%.1f MB", value);
    else if (value >= 1)
        std::snprintf(text, sizeof text, "%.3f s", value);
    else if (value >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", value * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", value * 1e6);
    return text;
}

} // namespace

void BenchSummary::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Only median aggregates of runs without error are kept. Single iterations and other
        // aggregates, such as the mean, only reach the console.
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
            continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        // The adjusted real time is in the run's own time unit, and dividing by that unit's
        // multiplier gives seconds: 1,500,000 ns over 1e9 is 0.0015 s.
        m_medians[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

double BenchSummary::median(const std::string& name) const
{
    const auto it = m_medians.find(name);
    // -1 marks a name with no median. format prints it as "not run", and printTargets does not
    // judge it.
    return it == m_medians.end() ? -1 : it->second;
}

bool BenchSummary::printTargets(double peakMegabytes, double taskDoneRoundTrips) const
{
    char taskDoneOnServer[64];
    if (taskDoneRoundTrips >= 0)
        std::snprintf(taskDoneOnServer, sizeof taskDoneOnServer, "TaskDone on the server, %.0f round trips", taskDoneRoundTrips);
    else
        std::snprintf(taskDoneOnServer, sizeof taskDoneOnServer, "TaskDone on the server");
    const Line lines[] = {
        {"Course.Init, 20,000 tasks vs 20 tasks", median("BM_CourseInit/20000"), median("BM_CourseInit/20"), 1.5, 0},
        {"Every object made vs plain SQL", median("BM_ObjectsMade_Program"), median("BM_ObjectsMade_Plain"), 2, 0},
        {"Task by ID, cold, vs plain SQL", median("BM_TaskById_Program"), median("BM_TaskById_Plain"), 3, 0},
        {"TaskDone, 20,000 tasks vs 20 tasks", median("BM_TaskDone/20000"), median("BM_TaskDone/20"), 1.5, 2e-3},
        {"Reset of the course vs plain SQL", median("BM_Reset_Program"), median("BM_Reset_Plain"), 3, 0},
        {"Import of 10,000 object lines", median("BM_ImportSyllabus"), 0, 0, 1},
        {"Roadmap opened in browse mode", median("BM_RoadmapOpenBrowse"), 0, 0, 100e-3},
        {"Skill node of 40 tasks expanded", median("BM_RoadmapExpandSkill"), 0, 0, 10e-3},
        {"Peak memory, every object made", peakMegabytes, 0, 0, 64, true},
        {"Server: Course.Init, 20,000 vs 20 tasks", median("BM_CourseInit_Server/20000"), median("BM_CourseInit_Server/20"), 1.5, 0},
        {"Server: every object made vs libpq", median("BM_ObjectsMade_Server"), median("BM_ObjectsMade_PlainServer"), 3, 0},
        {taskDoneOnServer, median("BM_TaskDone_Server/20000"), 0, 0, 5e-3},
        {"Server: reset of the course vs libpq", median("BM_Reset_Server"), median("BM_Reset_PlainServer"), 3, 0},
    };
    // Figures on the server without a target of their own, beside their references.
    const Line figures[] = {
        {"Server: task by ID, cold, vs libpq", median("BM_TaskById_Server"), median("BM_TaskById_PlainServer"), 0, 0},
        {"Server: TaskDone, 20 tasks", median("BM_TaskDone_Server/20"), 0, 0, 0},
        {"Server: import of 10,000 object lines", median("BM_ImportSyllabus_Server"), 0, 0, 0},
        {"Server: roadmap opened in browse mode", median("BM_RoadmapOpenBrowse_Server"), 0, 0, 0},
        {"Server: skill node of 40 tasks expanded", median("BM_RoadmapExpandSkill_Server"), 0, 0, 0},
    };
    bool allMet = true;
    std::printf("\nTargets (medians)\n");
    std::printf("%-40s %12s %12s %7s  %-22s %s\n", "Work", "Figure", "Reference", "Ratio", "Target", "Result");
    for (const Line& line : lines) {
        // A row ran when its figure exists and, for a ratio target, its reference exists too.
        const bool ran = line.figure >= 0 && (line.maxRatio == 0 || line.reference > 0);
        bool met = ran;
        char ratio[16] = "";
        std::string target;
        // A ratio target allows equality: 3 ms against a 2 ms reference gives 1.50x, which meets a
        // 1.5x limit.
        if (line.maxRatio > 0) {
            const double r = ran ? line.figure / line.reference : 0;
            std::snprintf(ratio, sizeof ratio, "%.2fx", r);
            met = met && r <= line.maxRatio;
            char text[24];
            std::snprintf(text, sizeof text, "<= %.1fx", line.maxRatio);
            target = text;
        }
        if (line.maxFigure > 0) {
            // An absolute limit must be beaten strictly. On TaskDone both limits apply: 3 ms over
            // 2.5 ms is 1.20x and passes the ratio, but 3 ms is not under 2 ms, so the row is a
            // MISS. Its target then reads "<= 1.5x, < 2.000 ms".
            met = met && line.figure < line.maxFigure;
            target += (target.empty() ? "< " : ", < ") + format(line.maxFigure, line.megabytes);
        }
        // A benchmark left out by a filter has no figure; it neither passes nor misses.
        if (ran)
            allMet = allMet && met;
        std::printf("%-40s %12s %12s %7s  %-22s %s\n", line.work.c_str(), format(line.figure, line.megabytes).c_str(),
                    line.maxRatio > 0 ? format(line.reference, false).c_str() : "", ratio, target.c_str(),
                    !ran ? "not run" : met ? "PASS" : "MISS");
    }
    std::printf("\nOther figures on the server (medians)\n");
    for (const Line& line : figures) {
        char ratio[16] = "";
        if (line.figure >= 0 && line.reference > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", line.figure / line.reference);
        std::printf("%-40s %12s %12s %7s\n", line.work.c_str(), format(line.figure, false).c_str(),
                    line.reference > 0 ? format(line.reference, false).c_str() : "", ratio);
    }
    // True when every row that ran met its target, so a run with every benchmark filtered out also
    // returns true.
    return allMet;
}
