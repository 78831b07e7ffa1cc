// The text field control (type 3): a one-line edit field fed by the polled
// keyboard while it has focus. It types the characters the keyboard's
// layout gives (once per press, no auto-repeat), so that every key types
// what its label shows, on any layout; it takes letters, digits, the space
// and a few signs, all of which the menu fonts draw. Backspace deletes one
// character per press and repeats every 200 ms once held for 500 ms; a caret
// blinks in the first half of every second.
#pragma once

#include "gui/QV7_Menu_hWnd.h"

#include <cstdint>
#include <string>

struct FontSlot;

class QV7_Menu_Text : public QV7_Menu_hWnd
{
  public:
    static constexpr int kTextSize = 260;
    static constexpr int kMaxLength = kTextSize - 1;

    QV7_Menu_Text();

    void Draw(int inputOff) override;
    void LoadFields(const MenuControlRecord& record) override;
    // The text as loaded.
    void ResetToLoaded() override;

    // The characters a field takes.
    static bool Typable(char c);

    FontSlot* m_Font = nullptr;
    D3DCOLOR m_Colour = 0xFF9999FF;
    int32_t m_TextReserved = 0;
    char m_Text[kTextSize];
    // At most kMaxLength.
    int32_t m_MaxLength = 200;
    // 1 once a Backspace press has deleted, 0 when up.
    int32_t m_BackspaceState = 0;
    // Milliseconds (the clock of timeGetTime) of the last Backspace deletion.
    uint32_t m_BackspaceTime = 0;
    int32_t m_BackspaceRepeating = 0;
    char m_LoadedText[kTextSize];
    // 1: refuse characters that would make the text wider than the field.
    int32_t m_Fit = 0;

  private:
    void TypeCharacters(const std::string& typed);
    void HandleBackspace(uint32_t now);
};
