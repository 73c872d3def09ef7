// Feeds arbitrary text to the base-address normaliser and checks that every
// answer is a valid base address, or empty for a text without digits.

#include "app/base_address_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string address = NormaliseBaseAddress(text);
    if (address.empty()) {
        if (text.find_first_of("0123456789ABCDEFabcdef") != std::string_view::npos)
            std::abort();
        return 0;
    }
    if (address.size() > 3 || address.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        std::abort();
    const unsigned long value = std::stoul(address, nullptr, 16);
    if (value < 0x100 || value > 0x3F0 || value % 8 != 0 || NormaliseBaseAddress(address) != address)
        std::abort();
    return 0;
}
