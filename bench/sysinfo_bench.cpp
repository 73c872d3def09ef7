// How long one conflict check takes and how much memory it needs, for a
// real machine's tables and for hostile ones: very long lines, very many
// devices, files far larger than any kernel writes. Each case runs in a
// child process of its own, so that its peak memory is its own; times are
// given as a ratio to the real machine's, measured in the same run.
//   ./sysinfo_bench [repetitions]

#include "sysinfo/conflict_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A real machine's tables, the tests' fixtures.
std::string Fixture(const char* path)
{
    std::ifstream file(std::string(SETTINGS_FIXTURES "/") + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string RealPorts() { return Fixture("proc/ioports"); }
std::string RealInterrupts() { return Fixture("machines/typical_pc/interrupts"); }

std::string Names(std::size_t count)
{
    std::string text = "  4:  1  IO-APIC  4-edge  ";
    for (std::size_t i = 0; i < count; ++i)
        text += "device" + std::to_string(i) + (i + 1 < count ? ", " : "\n");
    return text;
}

std::string Repeated(const std::string& line, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

std::string Devices(std::size_t count)
{
    std::string text = "0000-0cf7 : PCI Bus 0000:00\n";
    for (std::size_t i = 0; i < count; ++i)
        text += "  03f8-03ff : device" + std::to_string(i) + "\n";
    return text;
}

struct TCase {
    const char* name;
    std::function<std::string()> ports;
    std::function<std::string()> interrupts;
};

struct TResult {
    double coldMs { 0 };
    double warmUs { 0 };
    long peakKb { 0 };
};

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// In the child: times a check from cold (a new checker reads and parses)
// and from warm (the table kept), reports through the pipe.
void RunCase(int repetitions, int out)
{

    using Clock = std::chrono::steady_clock;
    std::vector<double> cold;
    std::vector<double> warm;
    std::size_t sink = 0;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        TConflictCheck check;
        const TCardSettings settings { .Address = 0x3F0, .Irq = 4 };
        const auto judge = [&] {
            const TCardVerdict verdict = check.Judge(settings);
            sink += PortStatus(verdict).Whole.size() + IrqStatus(verdict).Whole.size();
        };
        judge();
        const auto middle = Clock::now();
        for (int k = 0; k < 10; ++k)
            judge();
        const auto end = Clock::now();
        cold.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        warm.push_back(std::chrono::duration<double, std::micro>(end - middle).count() / 10);
    }
    TResult result { MedianOf(cold), MedianOf(warm), 0 };
    (void)!::write(out, &result, sizeof result);
    std::exit(sink == 0 ? 1 : 0);
}

// Writes the case's tables where the check reads them; the child that
// measures never holds the text that made them.
TResult Measure(const TCase& c, int repetitions, const std::filesystem::path& folder)
{
    std::ofstream(folder / "ioports", std::ios::binary) << c.ports();
    std::ofstream(folder / "interrupts", std::ios::binary) << c.interrupts();
    std::fflush(stdout);
    int pipes[2];
    if (::pipe(pipes) != 0)
        std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes[0]);
        RunCase(repetitions, pipes[1]);
    }
    ::close(pipes[1]);
    TResult result;
    if (::read(pipes[0], &result, sizeof result) != sizeof result)
        std::fprintf(stderr, "%s: the case failed\n", c.name);
    ::close(pipes[0]);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    result.peakKb = usage.ru_maxrss;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("sysinfo_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("SETTINGS_PROC_DIR", folder.c_str(), 1);
    const TCase cases[] = {
        { "real machine (baseline)", &RealPorts, &RealInterrupts },
        { "5,000 names on one line", &RealPorts, [] { return Names(5'000); } },
        { "40,000 names on one line", &RealPorts, [] { return Names(40'000); } },
        { "200,000 names on one line", &RealPorts, [] { return Names(200'000); } },
        { "100,000 devices", [] { return Devices(100'000); }, [] { return Names(100'000); } },
        { "1 MB lines", [] { return "03f8-03ff : " + std::string(1 << 20, 'x') + "\n"; },
            [] { return "  4: " + Repeated("1 ", 1 << 20) + " XT-PIC serial\n"; } },
        { "50 MB files", [] { return Repeated("  0060-0060 : keyboard\n", 50 << 20); },
            [] { return Repeated("LOC:  1  2  3  4  Local timer interrupts\n", 50 << 20); } },
    };
    std::printf("%-28s %12s %8s %12s %14s\n", "tables", "cold check", "ratio", "kept check", "peak memory");
    double baseline = 0;
    long baselineKb = 0;
    for (const TCase& c : cases) {
        const TResult r = Measure(c, repetitions, folder);
        if (baseline == 0) {
            baseline = r.coldMs;
            baselineKb = r.peakKb;
        }
        std::printf("%-28s %9.3f ms %7.1fx %9.2f us %8ld kB %+6ld kB\n", c.name, r.coldMs, r.coldMs / baseline, r.warmUs,
            r.peakKb, r.peakKb - baselineKb);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
