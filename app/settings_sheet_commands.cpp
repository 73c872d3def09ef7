// The File menu's settings-sheet commands. The sheet takes each option's
// choice from its jumpers, which are what goes onto the card: a list may
// still show its starting choice, or typed text, while the jumpers stand
// elsewhere.

#include "app/base_address_entry.h"
#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/radio_panel.h"
#include "platform/stdctrls.h"
#include "sheet/settings_sheet.h"
#include "supporter/setup_supporter.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <cstdlib>
#include <memory>

namespace {

// The item of a list that the jumpers stand for.
std::string Item(TComboBox* box, int index) { return index < box->Items().Count() ? box->Items()[index] : ""; }

// The last address confirmed with Enter: the box's text when it still agrees
// with the switches, else what the switches show.
std::string EnteredAddress(TEdit* edit, TBaseAddress* bank)
{
    const std::string normalised = NormaliseBaseAddress(edit->Text());
    const int32_t lines = ((1 << bank->NumSwitches()) - 1) << (10 - bank->NumSwitches());
    if (!normalised.empty() && (std::strtol(normalised.c_str(), nullptr, 16) & lines) == bank->AddressValue())
        return normalised;
    return bank->BaseAddressStr();
}

// The card name is settled at start-up; before it, the layout's first name.
std::string CardName(const TSetupSupporter& supporter)
{
    return supporter.CardName().empty() ? supporter.CardNameA() : supporter.CardName();
}

} // namespace

TSheet TMainForm::SettingsSheet()
{
    TSheet sheet;
    sheet.Title = SheetTitle(SetSup->CompanyName(), CardName(*SetSup), SetSup->bSeries());
    sheet.Made = MadeText(std::time(nullptr));
    sheet.Photograph = PhotographWithCircles(*BoardImage1);

    const bool bits120 = BitsJumperA->JumperState() == jsRight;
    sheet.Options.push_back({ Base->CaptionText(),
        BaseAddressChoice(EnteredAddress(BaseEdit, BaseBA), BaseBA->AddressValue(), bits120),
        { "Switches: " + SwitchesInWords(BaseBA->AddressValue(), BaseBA->NumSwitches(), BaseBA->OnIsOne()) },
        PanelPicture(*BasePanel) });

    // Before the IRQ panel's first entry its jumpers do not exist yet; they
    // will all be open, so open stand-ins show the row.
    int irq = 0;
    std::vector<std::unique_ptr<TTwoJumper>> standIns;
    std::vector<TGraphicControl*> drawn;
    for (int tag = 1; tag < int(IRQJumpers.size()); ++tag) {
        if (IRQJumpers[tag]) {
            if (IRQJumpers[tag]->Closed())
                irq = tag;
            continue;
        }
        standIns.push_back(std::make_unique<TTwoJumper>(nullptr));
        PlaceIRQJumper(*standIns.back(), tag);
        drawn.push_back(standIns.back().get());
    }
    sheet.Options.push_back({ IRQA->CaptionText(), Item(IRQBox, irq), {}, PanelPicture(*IRQPanel, drawn) });

    sheet.Options.push_back({ Buffer->CaptionText(), Item(BufferBox, BufferJumper->JumperState() == jsRight ? 1 : 0), {},
        PanelPicture(*BufferPanel) });
    sheet.Options.push_back({ Bits->CaptionText(), Item(BitsBox, bits120 ? 1 : 0), {}, PanelPicture(*BitsPanel) });
    // The list reads Disabled, Programmable, Always Enabled for open, left and right.
    sheet.Options.push_back({ IEnableA->CaptionText(), Item(IEnableBox, int(IEnableJumper->JumperState())), {},
        PanelPicture(*IEnablePanel) });

    // Pull Up/Down has no drawing; its window sends the user to technical support.
    constexpr int kSupportLine = 2;
    sheet.Options.push_back({ PullHighlightA->CaptionText(),
        PullPanel->Lines().Count() > kSupportLine ? PullPanel->Lines()[kSupportLine] : "",
        { SetSup->CompanyName() + " technical support: " + SetSup->CallHow() + "." }, nullptr });
    return sheet;
}

void TMainForm::SaveSettingsSheet1Click(TObject*)
{
    SaveSheet(SettingsSheet(), CardName(*SetSup));
}

void TMainForm::PrintSettingsSheet1Click(TObject*) { PrintSheet(SettingsSheet()); }
