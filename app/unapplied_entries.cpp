// Text that the window shows but has not applied: an address typed into the
// Base Address box without Enter, a word typed into an option's list. Tab or
// a click elsewhere applies neither, so the drawings, and the settings sheet
// with them, stay on the last applied choice. Before a sheet is made while
// such text shows, the user says which of the two the sheet records.

#include "app/base_address_text.h"
#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/radio_panel.h"
#include "platform/dialogs.h"
#include "platform/stdctrls.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kEnter = 13;

struct TUnapplied {
    // The option, as the Settings menu lists it without the "&".
    std::string Title;
    std::string Shown;
    // The choice the drawings stand for, in the list's words.
    std::string Applied;
    // What carries the applied choice on the card.
    const char* Drawing { "jumpers" };
    // The list that shows the text, and the item that text names (-1 for
    // none); no list for the address box.
    TComboBox* List { nullptr };
    int Match { -1 };
};

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameWords(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The list's item that the typed text names, blanks around it and letter
// case aside; -1 when it names none.
int MatchingItem(TComboBox& list)
{
    const std::string typed = list.Text();
    for (int i = 0; i < list.Items().Count(); ++i)
        if (SameWords(Trimmed(typed), Trimmed(list.Items()[i])))
            return i;
    return -1;
}

std::string Quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string ShownLine(const TUnapplied& entry)
{
    const char* what = entry.List ? "the list" : "the box";
    const std::string shown = entry.Shown.empty() ? std::string(what) + " is empty"
                                                  : std::string(what) + " shows " + Quoted(entry.Shown);
    return entry.Title + ": " + shown + ", the " + entry.Drawing + " " + entry.Applied + ".";
}

// Why the shown text cannot be applied, and what to do; empty when it can.
std::string Refusal(const TUnapplied& entry)
{
    // Enter finds no address in a box without a hexadecimal digit.
    if (!entry.List)
        return NormaliseBaseAddress(entry.Shown).empty()
            ? entry.Title + ": the box names no address; type one in hexadecimal, from 100 to 3F0."
            : "";
    if (entry.Match >= 0)
        return {};
    return entry.Title + ": "
        + (entry.Shown.empty() ? "the list shows no choice" : Quoted(entry.Shown) + " is not one of the list's choices")
        + "; choose one from the list.";
}

} // namespace

bool TMainForm::SettleUnappliedEntries(const std::string& command)
{
    const TCardSettings settings = CardSettings();
    std::vector<TUnapplied> entries;

    const std::string address = HexText(settings.Address);
    if (BaseEdit->Text() != address)
        entries.push_back({ Base->CaptionText(), BaseEdit->Text(), address, "switches" });
    // A list shows a text of its own only once its window has opened; before
    // that it is empty and waits for its panel's entry.
    const auto addList = [&](TBoardHighlight* option, TRadioPanel* panel, TComboBox* list, const std::string& applied) {
        if (panel->InPopup() && list->Text() != applied)
            entries.push_back({ option->CaptionText(), list->Text(), applied, "jumpers", list, MatchingItem(*list) });
    };
    addList(IRQA, IRQPanel, IRQBox, IrqChoice(settings.Irq));
    addList(Buffer, BufferPanel, BufferBox, kBufferChoices[settings.Buffer]);
    addList(Bits, BitsPanel, BitsBox, kBitWidthChoices[settings.BitWidth]);
    addList(IEnableA, IEnablePanel, IEnableBox, kInterruptChoices[settings.Interrupt]);
    if (entries.empty())
        return true;

    const bool one = entries.size() == 1;
    std::string question = one ? "The window shows a choice that is not applied:\n\n"
                               : "The window shows choices that are not applied:\n\n";
    for (const TUnapplied& entry : entries)
        question += ShownLine(entry) + "\n";
    question += std::string("\nApply ") + (one ? "it" : "them")
        + " before the sheet is made, or make the sheet from what the drawings show?";
    const int answer = MessageBox(TMessageBoxRequest { question, command, MB_YESNOCANCEL | MB_ICONQUESTION,
        { "&Apply", "&Keep Drawings", "Cancel" } });
    if (answer == IDNO)
        return true;
    if (answer != IDYES)
        return false;

    // All or nothing: a text that cannot be applied stops the sheet before
    // any other is applied.
    std::string refusals;
    for (const TUnapplied& entry : entries)
        if (std::string why = Refusal(entry); !why.empty())
            refusals += why + "\n";
    if (!refusals.empty()) {
        MessageBox(refusals + "\nNothing was applied and no sheet was made.", command, MB_OK | MB_ICONERROR);
        return false;
    }
    for (const TUnapplied& entry : entries) {
        if (entry.List) {
            entry.List->Choose(entry.Match);
        } else {
            char key = kEnter;
            BaseEditKeyPress(BaseEdit, key);
        }
    }
    return true;
}
