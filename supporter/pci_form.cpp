#include "supporter/pci_form.h"

#include "platform/stdctrls.h"
#include "supporter/form_fitting.h"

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

bool TPCIForm::ListCards(int32_t count, const std::function<std::string(int32_t cardIndex)>& cardString)
{
    bool found = false;
    if (count > 0) {
        PCIMemo->Lines().Clear();
        for (int32_t i = 0; i < count; ++i) {
            std::string line = cardString(i);
            if (line.empty())
                continue;
            PCIMemo->Lines().Add(std::move(line));
            found = true;
        }
    }
    if (!found)
        PCIMemo->Lines().Assign(std::vector<std::string> { "No Card Found" });
    return found;
}
