#pragma once

// Status bars and the rich-text box.

#include "platform/controls.h"
#include "platform/stdctrls.h"

#include <string_view>
#include <vector>

struct TStatusPanel {
    // The whole message: shown where it fits, else the short wording is, and
    // the whole one is the bar's tooltip. A screen reader reads it whole.
    std::string Text;
    int Width { 50 };
    bool Bevel { true };
    // The same message in fewer words; none when Text is short already.
    std::string ShortText;
};

class TStatusBar : public TWinControl {
public:
    DECLARE_CLASS_NAME(TStatusBar)
    explicit TStatusBar(TComponent* owner);

    std::vector<TStatusPanel>& Panels() { return m_panels; }
    void SetPanels(std::vector<TStatusPanel> panels);
    void Paint() override;
    // Its name and value are the text of its panels.
    TAccessibleInfo Describe() const override;
    // The last painting cut a text to fit, with "…".
    bool Elided() const { return m_elided; }

private:
    std::vector<TStatusPanel> m_panels;
    bool m_elided { false };
};

class TRichEdit : public TWinControl {
public:
    DECLARE_CLASS_NAME(TRichEdit)
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // Replaces the content with an RTF document.
    void LoadRtf(std::string_view rtf);
    // The text as shown, paragraphs joined with CR LF.
    std::string PlainText() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    void SetScrollBars(TScrollStyle scrollStyle);
    void SetColor(TColor color);

private:
    bool m_readOnly { false };
};
