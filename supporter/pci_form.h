#pragma once

// The installed-cards window: one line for each of the maker's cards that the
// driver library reports, and a Close button.

#include "platform/forms.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TMemo;
class TButton;

// No computer holds more of the cards than this; a larger count is a fault
// of the driver, and asking for every card would block the start for minutes.
constexpr int32_t kMaxListedCards = 64;
// Longer card lines are cut, with an ellipsis, to keep the list readable.
constexpr std::size_t kMaxCardLineLength = 200;

// A card's line as the list shows it: cut to kMaxCardLineLength characters,
// bytes that are not UTF-8 and control characters replaced.
std::string ShownCardLine(std::string_view line);

class TPCIForm : public TForm {
public:
    DECLARE_CLASS_NAME(TPCIForm)
    // Builds the window and shows it at once; closeClick is what its Close
    // button runs.
    TPCIForm(TComponent* owner, std::string_view cardName, TNotifyEvent closeClick);

    TMemo* PCIMemo { nullptr };
    TButton* CloseButton { nullptr };

    // Fills the list with a line for each of count cards, as cardString words
    // it; a card with an empty line is left out. True when at least one card
    // got a line, else the list reads "No Card Found". Only the first
    // kMaxListedCards cards are asked for; a last line says when the list was
    // cut.
    bool ListCards(int32_t count, const std::function<std::string(int32_t cardIndex)>& cardString);
};
