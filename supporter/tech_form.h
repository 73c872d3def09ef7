#pragma once

// The technical-support window: how to reach the maker, and a Close button.

#include "platform/forms.h"

#include <string>
#include <string_view>

class TMemo;
class TButton;

// The support text; CR LF separates its lines.
std::string BuildSupportText(std::string_view companyName, std::string_view callHow);

class TTechForm : public TForm {
public:
    DECLARE_CLASS_NAME(TTechForm)
    // Builds the window hidden; closeClick is what its Close button runs.
    TTechForm(TComponent* owner, std::string_view supportText, TNotifyEvent closeClick);

    TMemo* TechMemo { nullptr };
    TButton* CloseButton { nullptr };
};
