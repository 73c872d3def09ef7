#include "supporter/pci_form.h"

#include "platform/stdctrls.h"
#include "supporter/form_fitting.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>
#include <vector>

TPCIForm::TPCIForm(TComponent* owner, std::string_view cardName, TNotifyEvent closeClick)
    : TForm(owner)
{
    SetName("PCIForm");
    SetCaption(std::string(cardName) + " Cards installed");
    SetFormStyle(fsStayOnTop);
    SetPosition(poDefaultPosOnly);
    SetBounds(Left(), Top(), 320, 240);
    Show();

    PCIMemo = new TMemo(this);
    PCIMemo->SetName("PCIMemo");
    PCIMemo->SetAccessibleName(Caption());
    PCIMemo->SetBounds(8, 8, 305, 89);
    PCIMemo->Font().SetName("Tahoma");
    PCIMemo->Font().SetSize(10);
    PCIMemo->Font().SetStyle(fsBold);
    PCIMemo->FontChanged();
    PCIMemo->SetReadOnly(true);
    PCIMemo->SetScrollBars(ssVertical);
    PCIMemo->SetParent(this);

    CloseButton = new TButton(this);
    CloseButton->SetName("CloseButton");
    CloseButton->SetParent(this);
    // Centred on the outer width before fitting; not centred again after.
    CloseButton->SetBounds((Width() - 73) / 2, 105, 73, 25);
    CloseButton->SetCancel(true);
    CloseButton->SetCaption("Close");
    CloseButton->SetTabOrder(0);
    CloseButton->OnClick = std::move(closeClick);

    FitToControls(*this);

    PCIMemo->SetAnchors(akLeft | akTop | akRight | akBottom);
    CloseButton->SetAnchors(akBottom);
}

std::string ShownCardLine(std::string_view line)
{
    // Enough bytes for the longest line shown even if every character takes
    // four; the rest of a long line is never looked at.
    const std::string_view head = line.substr(0, 4 * (kMaxCardLineLength + 1));
    std::string valid;
    utf8::replace_invalid(head.begin(), head.end(), std::back_inserter(valid));
    std::string shown;
    std::size_t length = 0;
    for (auto it = valid.begin(); it != valid.end(); ++length) {
        if (length == kMaxCardLineLength) {
            shown += "\u2026";
            break;
        }
        uint32_t c = utf8::unchecked::next(it);
        // A line end or other control character would break the list's
        // one-line-per-card layout.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            c = ' ';
        utf8::unchecked::append(c, std::back_inserter(shown));
    }
    return shown;
}

bool TPCIForm::ListCards(int32_t count, const std::function<std::string(int32_t cardIndex)>& cardString)
{
    std::vector<std::string> lines;
    const int32_t asked = std::min(count, kMaxListedCards);
    for (int32_t i = 0; i < asked; ++i) {
        const std::string line = cardString(i);
        if (!line.empty())
            lines.push_back(ShownCardLine(line));
    }
    const bool found = !lines.empty();
    if (!found)
        lines.push_back("No Card Found");
    if (count > asked)
        lines.push_back("The driver reports " + std::to_string(count) + " cards; only the first "
            + std::to_string(kMaxListedCards) + " are listed.");
    // One change, so the memo takes its text once.
    PCIMemo->Lines().Assign(std::move(lines));
    return found;
}
