#include "app/base_address_text.h"

#include "app/main_form.h"
#include "platform/graphics.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"

#include <string>

namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;

} // namespace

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
