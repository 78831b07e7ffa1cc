// The text of a caption or text field control: what the page file gave it
// (its label) and what it shows now. A HUD line or a lesson's timer writes
// "<label> <value>" each frame from the label the page loaded.
#pragma once

class QV7_Menu_hWnd;

// Sets a control's text (captions and text fields); others are left alone.
void SetControlText(QV7_Menu_hWnd* control, const char* text);
// The control's text as the page file gave it (its label); "" for none.
const char* ControlLabel(QV7_Menu_hWnd* control);
