// Feeds arbitrary bytes to the RTF reader and lays the result out, so that
// whatever formats the reader builds also reach Qt's text layout.

#include "fuzz_application.h"
#include "platform/core/rtf_reader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Fontconfig keeps its font patterns until the process ends; they are not the
// reader's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication<QGuiApplication>("rtf_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument doc;
    LoadRtf(doc, std::string_view(reinterpret_cast<const char*>(data), size));
    doc.setTextWidth(400);
    (void)doc.size();
    return 0;
}
