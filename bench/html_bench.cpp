// Help files: parsing and laying out a generated help file of 1,000 pages
// (paragraphs, ordered lists, links and bordered tables) against `w3m -dump`
// of the same file, measured in the same run; prints the ratio.
//
// Both sides are measured in processor time: the parser's own, and w3m's as
// the kernel reports it for the child (user and system time, from wait4).
// Each iteration of the parser reads the file, parses it and lays out every
// page (the release of the records afterwards is not timed); w3m reads,
// parses and renders it to /dev/null.
#include "html/html_private.h"

#include <zorvo/MemMgr.h>
#include <zorvo/html.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPages = 1000;
std::string helpPath;

std::string Page(int n) {
    std::string p = "<html page=\"p" + std::to_string(n) + "\"><head><title>Topic " +
                    std::to_string(n) + "</title></head><body>\n<h2>Settings of part " +
                    std::to_string(n) + "</h2>\n";
    for (int i = 0; i < 3; ++i)
        p += "<p>The queue &quot;lp" + std::to_string(i) +
             "&quot; prints the job on the printer named in its settings. Each\n"
             "copy is printed whole before the next one starts; the finishing options apply\n"
             "to every copy. Caf&eacute; and na&iuml;ve texts keep their Latin-1 characters.</p>\n";
    p += "<ol>\n";
    for (int i = 0; i < 5; ++i)
        p += "<li>Step " + std::to_string(i) + ": see <a href=\"#p" +
             std::to_string((n + i + 1) % kPages) + "\">topic " +
             std::to_string((n + i + 1) % kPages) + "</a></li>\n";
    p += "</ol>\n<table border cellpadding=7>\n";
    for (int r = 0; r < 4; ++r)
        p += "<tr><td>Setting " + std::to_string(r) + "</td><td>value of the setting, row " +
             std::to_string(r) + "</td><td><a href=\"#p" + std::to_string((n + r) % kPages) +
             "\">more</a></td></tr>\n";
    p += "</table>\n<p><a name=\"end" + std::to_string(n) + "\">End</a> of topic " +
         std::to_string(n) + ".</p>\n</body></html>\n";
    return p;
}

void WriteHelpFile() {
    const std::string dir = std::string(ZORVO_BINARY_DIR) + "/bench-html";
    std::filesystem::create_directories(dir);
    helpPath = dir + "/bench.html";
    std::ofstream out(helpPath, std::ios::trunc);
    for (int n = 0; n < kPages; ++n)
        out << Page(n);
    if (!out) {
        std::fprintf(stderr, "html_bench: cannot write %s\n", helpPath.c_str());
        std::exit(1);
    }
}

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_ParseAndLayout(benchmark::State& state) {
    long pages = 0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
        HtmlResetState();
        std::string path = helpPath;
        HtmlFile* const file = ParseHtmlFile(path.data(), nullptr);
        if (!file) {
            state.SkipWithError("the help file was not parsed");
            return;
        }
        state.SetIterationTime(ProcessSeconds() - start);
        pages += file->Pages.Count;
        HtmlFreeFile(file); // not part of the work measured
    }
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

void BM_W3mDump(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid < 0) {
            state.SkipWithError("fork failed");
            return;
        }
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("w3m", "w3m", "-dump", "-cols", "132", "-T", "text/html", helpPath.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("w3m -dump failed (is w3m installed?)");
            return;
        }
        state.SetIterationTime(
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
    }
}

BENCHMARK(BM_ParseAndLayout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_W3mDump)->UseManualTime()->Unit(benchmark::kMillisecond);

// The console table, then the ratio of the measured processor times.
class HtmlRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto m = times_.find("BM_ParseAndLayout/manual_time");
        const auto b = times_.find("BM_W3mDump/manual_time");
        std::printf("\nHelp files: processor time of parsing and layout / w3m -dump (%d pages)\n",
                    kPages);
        if (m != times_.end() && b != times_.end() && b->second > 0)
            std::printf("  %-28s %.3f\n", "parse+layout / w3m -dump", m->second / b->second);
        else
            std::printf("  no ratio: a benchmark did not run\n");
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    WriteHelpFile();
    benchmark::Initialize(&argc, argv);
    HtmlRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
