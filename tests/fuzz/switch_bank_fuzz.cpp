// Feeds arbitrary address text to the switch bank, with a switch count from
// the first byte, and paints it: the bank either refuses the text with
// EConvertError or shows an address within its lines, whose canonical text it
// reads back.

#include "fuzz_application.h"
#include "platform/classes.h"
#include "platform/controls.h"
#include "widgets/base_address.h"

#include <QApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Fontconfig keeps its font patterns until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// One parent and bank for the whole run: building a window per input would
// leave the fuzzer measuring the toolkit.
TWinControl* g_parent = nullptr;
TBaseAddress* g_bank = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication<QApplication>("switch_bank_fuzz");
    g_parent = new TWinControl(nullptr);
    g_parent->SetBounds(0, 0, 120, 80);
    g_bank = new TBaseAddress(g_parent);
    g_bank->SetParent(g_parent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    g_bank->SetBaseAddressStr("0");
    g_bank->SetNumSwitches(data[0]);
    try {
        g_bank->SetBaseAddressStr(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const EConvertError&) {
    }
    const auto value = static_cast<uint32_t>(g_bank->AddressValue());
    char text[9];
    std::snprintf(text, sizeof text, "%X", value);
    if (value > 0x3FF || g_bank->BaseAddressStr() != text)
        std::abort();
    (void)g_parent->PaintBuffer(g_parent->ClientRect());
    return 0;
}
