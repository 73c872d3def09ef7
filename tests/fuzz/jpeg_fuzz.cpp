// Feeds arbitrary bytes to the JPEG loader. Damaged data must be refused
// with an exception, never with a crash or a huge allocation: run it under
// -rss_limit_mb=2048.

#include "platform/classes.h"
#include "platform/graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromMemory(data, size);
    } catch (const Exception&) {
    }
    return 0;
}
