// How long the command line's --check and --free take and how much memory
// they need, for a real machine's tables and for hostile ones: very long
// lines, very many devices, files far larger than any kernel writes. Each
// job of each case runs in a child process of its own, so that its peak
// memory is its own; times are given as a ratio to the real machine's
// --check, and --free's as a ratio to --check's on the same tables, all
// measured in the same run. --free weighs every base and every line; it must
// stay within twice --check's time.
//   ./sysinfo_bench [repetitions]

#include "cli/command_line.h"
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
#include <utility>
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

// Reservations, each a range of its own inside the card's ports.
std::string Reservations(std::size_t count)
{
    std::string text = "0000-0cf7 : PCI Bus 0000:00\n";
    char line[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "  %04zx-03ff : pnp 00:%zu\n", 0x100 + i % 0x2FF, i);
        text += line;
    }
    return text;
}

// A 384-processor server's table, 6.5 MB of NVMe queues after its legacy
// lines.
std::string ManyCores()
{
    std::string counts;
    for (int cpu = 0; cpu < 384; ++cpu)
        counts += "          0";
    std::string text = "  4:" + counts + "  IR-IO-APIC    4-edge      ttyS0\n";
    for (int queue = 0; text.size() < (13u << 19); ++queue)
        text += " " + std::to_string(100 + queue) + ":" + counts + "  IR-PCI-MSI 5242880-edge      nvme0q" + std::to_string(queue) + "\n";
    return text + " LOC:" + counts + "   Local timer interrupts\n";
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

// In the child: times the job from cold (the tables read, parsed, merged
// and judged, the report worded), as the command line runs it once, and a
// judgement of claims kept, as the window asks at each choice; reports
// through the pipe.
void RunCase(bool free, int repetitions, int out)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> cold;
    std::vector<double> warm;
    std::size_t sink = 0;
    const TCardSettings settings { .Address = 0x3F0, .Irq = 4 };
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        TConflictCheck check;
        sink += CheckReport(settings, check.Judge(settings), !free, free, false).Output.size();
        const auto middle = Clock::now();
        for (int k = 0; k < 10; ++k)
            sink += CheckReport(settings, check.Judge(settings), !free, free, false).Output.size();
        const auto end = Clock::now();
        cold.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        warm.push_back(std::chrono::duration<double, std::micro>(end - middle).count() / 10);
    }
    TResult result { MedianOf(cold), MedianOf(warm), 0 };
    (void)!::write(out, &result, sizeof result);
    std::exit(sink == 0 ? 1 : 0);
}

TResult MeasureJob(const TCase& c, bool free, int repetitions)
{
    std::fflush(stdout);
    int pipes[2];
    if (::pipe(pipes) != 0)
        std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes[0]);
        RunCase(free, repetitions, pipes[1]);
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

// Writes the case's tables where the check reads them; the children that
// measure never hold the text that made them.
std::pair<TResult, TResult> Measure(const TCase& c, int repetitions, const std::filesystem::path& folder)
{
    std::ofstream(folder / "ioports", std::ios::binary) << c.ports();
    std::ofstream(folder / "interrupts", std::ios::binary) << c.interrupts();
    return { MeasureJob(c, false, repetitions), MeasureJob(c, true, repetitions) };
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
        { "100,000 reservations", [] { return Reservations(100'000); }, &RealInterrupts },
        { "384 processors, 6.5 MB", &RealPorts, &ManyCores },
        { "50 MB files", [] { return Repeated("  0060-0060 : keyboard\n", 50 << 20); },
            [] { return Repeated("LOC:  1  2  3  4  Local timer interrupts\n", 50 << 20); } },
    };
    std::printf("%-28s %11s %7s %11s %7s %11s %11s %11s\n", "tables", "--check", "ratio", "--free", "/check",
        "kept check", "peak check", "peak free");
    double baseline = 0;
    for (const TCase& c : cases) {
        const auto [check, free] = Measure(c, repetitions, folder);
        if (baseline == 0)
            baseline = check.coldMs;
        std::printf("%-28s %8.3f ms %6.1fx %8.3f ms %6.2fx %8.2f us %8ld kB %8ld kB\n", c.name, check.coldMs,
            check.coldMs / baseline, free.coldMs, free.coldMs / check.coldMs, check.warmUs, check.peakKb, free.peakKb);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
