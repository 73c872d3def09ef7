#pragma once

// The help window: a heading, the formatted text that explains the highlight
// circles, and a Start button that opens the first option's window on the
// board picture.

#include "platform/forms.h"

#include <string>
#include <string_view>

class TLabel;
class TRichEdit;
class TButton;

// What the help text says about the product.
struct THelpContent {
    std::string CompanyName;
    std::string CardName;
    bool bSeries { true };
    // Adds the note on repeating the setup for each option group.
    bool MultiPort { false };
    // The File menu has the installed-cards command, so the text points to it.
    bool ListsCards { false };
};

// The help document as RTF.
std::string BuildHelpRtf(const THelpContent& content);

class THelpForm : public TForm {
public:
    DECLARE_CLASS_NAME(THelpForm)
    // Builds the window hidden, sized for the screen it runs on.
    THelpForm(TComponent* owner, std::string_view helpRtf);

    TLabel* HelpLabel { nullptr };
    TRichEdit* HelpRich { nullptr };
    TButton* StartButton { nullptr };

    void StartButtonClick(TObject* sender);

protected:
    void VisibleChanged() override;

private:
    void ScaleToScreen();
    // Centres the window on the main window; done at the first showing only,
    // later showings leave it where the user put it.
    void PlaceOverMainForm();
    TForm* MainWindow() const;
    bool m_placed { false };
};
