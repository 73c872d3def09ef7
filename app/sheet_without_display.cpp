#include "app/sheet_without_display.h"

#include "app/main_form.h"
#include "platform/printers.h"
#include "sheet/settings_sheet.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <future>
#include <system_error>

#include <malloc.h>
#include <sys/mman.h>

namespace {

// What this thread allocates in making the page: the form, the drawings and
// their pictures, the page's text.
constexpr std::size_t kPageMemory = 8 << 20;

// Grows the heap by bytes and has the pages put in place on a thread of
// their own, while this one starts the toolkit. Left to the first write,
// each page costs a page fault of its own, a few milliseconds in all, and
// ten times as much on a virtual machine; put in place in one request they
// cost a tenth. Without a thread, or on a kernel that cannot, the pages come
// as they are written.
std::future<void> PlacePageMemoryAhead(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (!block)
        return {};
    try {
        return std::async(std::launch::async, [block, bytes] {
            const std::uintptr_t page = 4096;
            const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
            const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
            madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
            // Freed, the block stays in the heap (see the trim threshold),
            // and the allocations that follow are carved from it.
            std::free(block);
        });
    } catch (const std::system_error&) {
        std::free(block);
        return {};
    }
}

// The toolkit and the main window that draws the page.
struct TPageMaker {
    explicit TPageMaker(const std::string& program)
        : Program(program)
    {
    }
    // The toolkit keeps the arguments for its lifetime.
    std::string Program;
    int Argc = 1;
    char* Argv[2] = { Program.data(), nullptr };
    TApplication Application { Argc, Argv, duNone };
    TMainForm Form { nullptr };
};

} // namespace

int WriteSheetWithoutDisplay(const TCommandLine& line, const std::string& program)
{
    // The page's pictures come and go in large blocks. A process that lives
    // for one page keeps what it frees and reuses it, rather than handing it
    // back to the system and taking it fresh again, page fault by page fault.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const std::future<void> placed = PlacePageMemoryAhead(kPageMemory);
    // Left standing to the end of the process, which the command line ends
    // at once when its output is out (see the window program's main): the
    // system takes back in one go what a teardown of the toolkit, its fonts
    // and its plugins would give back piece by piece.
    TMainForm& form = (new TPageMaker(program))->Form;
    form.SetCardSettings(line.Settings);
    const TPaperSize paper = line.Paper == pcA4 ? paA4 : line.Paper == pcLetter ? paLetter : LocalePaperSize();
    try {
        WriteSheetFile(form.SettingsSheet(), line.SheetFile, paper);
    } catch (const std::exception& error) {
        Complain(program, std::string(kSheetNotSaved) + " " + line.SheetFile + ": " + error.what());
        return kExitNotSaved;
    }
    return kExitSuccess;
}
