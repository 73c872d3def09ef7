#include "app/base_address_entry.h"

#include "app/main_form.h"
#include "platform/graphics.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;

std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

} // namespace

std::string NormaliseBaseAddress(std::string_view text)
{
    bool anyDigit = false;
    uint32_t pattern = 0;
    bool full = false;
    for (char c : text) {
        const auto digit = HexDigit(c);
        if (!digit)
            continue;
        anyDigit = true;
        // Once another digit would overflow 32 bits, the rest of the text
        // is ignored.
        if (pattern > 0x0FFFFFFF)
            full = true;
        if (!full)
            pattern = pattern << 4 | static_cast<uint32_t>(*digit);
    }
    if (!anyDigit)
        return {};

    return HexText(NearestAddress(static_cast<int32_t>(pattern)));
}

void TMainForm::BaseEditKeyPress(TObject*, char& key)
{
    if (key >= 'a' && key <= 'f')
        key = static_cast<char>(key - 'a' + 'A');
    if (key == kBackspace || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F'))
        return;

    if (key == kEnter) {
        std::string address = NormaliseBaseAddress(BaseEdit->Text());
        // A box without any digit names no address: box and switches stay
        // as they are.
        if (!address.empty()) {
            BaseEdit->SetText(address);
            BaseBA->SetBaseAddressStr(BaseEdit->Text());
            m_a4FlipIgnored = false;
            CheckPortConflicts();
        }
    }
    key = 0;
}

void TMainForm::BaseBAChange(TObject*)
{
    // The lowest address of the range the card now decodes: a card in hand
    // may be set below 100, and the box shows that too.
    const TCardSettings settings = CardSettings();
    BaseEdit->SetText(HexText(DecodedPorts(settings).First));
    m_a4FlipIgnored = settings.BitWidth == bw120Bits && TBaseAddress::SwitchLine(BaseBA->CurrentSwitch()) == 4;
    CheckPortConflicts();
}
