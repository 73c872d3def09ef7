// The File menu's settings-sheet commands. The sheet words each option's
// choice from the settings the jumpers stand for, and draws the panels as
// they stand.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/radio_panel.h"
#include "sheet/settings_sheet.h"
#include "supporter/setup_supporter.h"
#include "sysinfo/card_verdict.h"
#include "widgets/two_jumper.h"

#include <unistd.h>

#include <climits>
#include <memory>

namespace {

// The card name is settled at start-up; before it, the layout's first name.
std::string CardName(const TSetupSupporter& supporter)
{
    return supporter.CardName().empty() ? supporter.CardNameA() : supporter.CardName();
}

// The name the machine goes by on the network; empty when it has none.
std::string MachineName()
{
    char name[HOST_NAME_MAX + 1] {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// The check the sheet is made with: where and when, then the verdict on the
// card's range and line, or that nothing of them could be seen.
std::vector<std::string> CheckLines(const TCardVerdict& verdict, std::time_t moment)
{
    std::vector<std::string> lines { CheckedText(MachineName(), moment) };
    const bool withLine = verdict.Irq > 0;
    if (!verdict.PortsSeen && (!withLine || !verdict.LinesSeen)) {
        std::string why = PortSight(verdict).Whole;
        if (withLine && LineSight(verdict).Whole != why)
            why += "; " + LineSight(verdict).Whole;
        lines.push_back("No check could see this computer: " + why + ".");
        return lines;
    }
    lines.push_back(PortStatus(verdict).Whole + ".");
    if (withLine)
        lines.push_back(IrqStatus(verdict).Whole + ".");
    return lines;
}

} // namespace

TSheet TMainForm::SettingsSheet()
{
    TSheet sheet;
    sheet.Title = SheetTitle(SetSup->CompanyName(), CardName(*SetSup), SetSup->bSeries());
    const std::time_t now = std::time(nullptr);
    sheet.Made = MadeText(now);
    sheet.Photograph = PhotographWithCircles(*BoardImage1);

    const TCardSettings settings = CardSettings();
    sheet.Options.push_back({ Base->CaptionText(), BaseAddressChoice(settings),
        { "Switches: " + SwitchesInWords(settings) }, PanelPicture(*BasePanel) });

    // Before the IRQ panel's first entry its jumpers do not exist yet; they
    // will all be open, so open stand-ins show the row.
    std::vector<std::unique_ptr<TTwoJumper>> standIns;
    std::vector<TGraphicControl*> drawn;
    for (int tag = 1; tag < int(IRQJumpers.size()); ++tag) {
        if (IRQJumpers[tag])
            continue;
        standIns.push_back(std::make_unique<TTwoJumper>(nullptr));
        PlaceIRQJumper(*standIns.back(), tag);
        drawn.push_back(standIns.back().get());
    }
    sheet.Options.push_back({ IRQA->CaptionText(), IrqChoice(settings.Irq), {}, PanelPicture(*IRQPanel, drawn) });

    sheet.Options.push_back({ Buffer->CaptionText(), kBufferChoices[settings.Buffer], {}, PanelPicture(*BufferPanel) });
    sheet.Options.push_back({ Bits->CaptionText(), kBitWidthChoices[settings.BitWidth], {}, PanelPicture(*BitsPanel) });
    sheet.Options.push_back({ IEnableA->CaptionText(), kInterruptChoices[settings.Interrupt], {}, PanelPicture(*IEnablePanel) });

    // Pull Up/Down has no drawing; its window sends the user to technical support.
    constexpr int kSupportLine = 2;
    sheet.Options.push_back({ PullHighlightA->CaptionText(),
        PullPanel->Lines().Count() > kSupportLine ? PullPanel->Lines()[kSupportLine] : "",
        { SetSup->CompanyName() + " technical support: " + SetSup->CallHow() + "." }, nullptr });
    sheet.Check = CheckLines(m_conflicts.Judge(settings), now);
    return sheet;
}

void TMainForm::SaveSettingsSheet1Click(TObject*)
{
    if (SettleUnappliedEntries("Save Settings Sheet"))
        SaveSheet(SettingsSheet(), CardName(*SetSup), m_sheetFolder);
}

void TMainForm::PrintSettingsSheet1Click(TObject*)
{
    if (SettleUnappliedEntries("Print Settings Sheet"))
        PrintSheet(SettingsSheet());
}
