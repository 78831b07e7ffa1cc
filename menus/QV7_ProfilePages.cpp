/*
 * Shows the profile list newest first, with a player model preview that follows the selected row,
 * and handles the go, delete, new and back buttons. A list row maps to a profile index in reverse
 * order through ProfileIndexOfRow, so the newest profile sits at row 0. Going with a profile makes
 * it current, mounts its buggy parts, asks for the difficulty once and fades into the garage hub.
 * Pop-ups and the create page leave their own page current, so the list is refilled on the profile
 * page and the next frame scrolls it back to the top.
 */
#include "menus/QV7_ProfilePages.h"

#include "engine/QV7_Camera.h"
#include "figures/QV7_TriggersSystem.h"
#include "gui/QV7_Menu_ListBox.h"
#include "gui/QV7_Menu_Picture.h"
#include "gui/QV7_Menu_TextField.h"
#include "media/QV7_Input.h"
#include "menus/MenuControls.h"
#include "menus/PlayerModelPreview.h"
#include "menus/PopupPages.h"
#include "menus/QV7_GarageHub.h"
#include "menus/QV7_PageLoop.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"

#include <cstring>

namespace
{
const char* const kMainPage = "ID_MAIN_MENU";
const char* const kBackdropPage = "ID_MM_BACKGROUND";
const char* const kProfilePage = "ID_PROFILE";
// Key codes as GetPressedCode returns them.
constexpr int kEscape = 1, kEnter = 28, kKeypadEnter = 156;

bool Is(const char* clicked, const char* id)
{
    // A null click matches no id, so filtered frames that drop their click can be tested directly.
    return clicked && std::strcmp(clicked, id) == 0;
}

int ProfileCount()
{
    // Without a profiles object the count is 0, so every row maps to -1 and no lookup touches the
    // object.
    return g_profiles ? g_profiles->profiles.Count() : 0;
}

ProfileRecord* ProfileAtRow(int row)
{
    const int index = ProfileIndexOfRow(row, ProfileCount());
    return index < 0 ? nullptr : g_profiles->profiles[index];
}

MenuPictureDrawCallback PreviewFor(const ProfileRecord* profile)
{
    if (!profile)
        return nullptr;
    // Gender 2 gets the female animation and any other value the male one. No profile clears the
    // callback, so no model is drawn.
    return profile->gender == 2 ? AnimateFemalePlayerModel : AnimateMalePlayerModel;
}

void SetPreview(const ProfileRecord* profile)
{
    if (auto* picture = FindMenuControlAs<QV7_Menu_Picture>("IDPLAYERMODEL"))
        picture->m_DrawCallback = PreviewFor(profile);
}

// The list filled newest first, row 0 selected and scrolled to the top.
void FillProfileList()
{
    // Pop-ups leave their own page current, and controls are found on the current page.
    if (g_menuManager)
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kProfilePage);
    auto* list = FindMenuControlAs<QV7_Menu_List>("IDPROFILES");
    if (!list)
        return;
    list->m_Rows.Clear();
    for (int row = 0; row < ProfileCount(); ++row)
    {
        ListRow* added = list->m_Rows.Add();
        // Each name is truncated to the row's text buffer. Row r shows profile count-1-r.
        std::snprintf(added->m_Text, sizeof added->m_Text, "%s", ProfileAtRow(row)->name);
    }
    list->m_SelectedRow = 0;
    list->m_ScrollPosition = 0;
}

int SelectedRow()
{
    auto* list = FindMenuControlAs<QV7_Menu_List>("IDPROFILES");
    // A missing list gives -1, which ProfileAtRow turns into null.
    return list ? list->m_SelectedRow : -1;
}

// Page frames of the profile list until a click: the clicked id, or null on a quit.
const char* NextProfileClick(ClickGuard& guard, bool& rebuilt)
{
    for (;;)
    {
        // The preview follows the selection left by the previous frame's update, before this frame
        // runs.
        SetPreview(ProfileAtRow(SelectedRow()));
        const FrameResult gate = StartPageFrame(kProfilePage, 1);
        if (gate == FRAME_QUIT)
            return nullptr;
        if (gate == FRAME_SKIP)
            continue;
        // The scroll reset comes after this frame's page update and before drawing, and happens
        // once per rebuild.
        if (rebuilt)
        {
            if (auto* list = FindMenuControlAs<QV7_Menu_List>("IDPROFILES"))
                list->m_ScrollPosition = 0;
            rebuilt = false;
        }
        const char* clicked = guard.Filter(DrawPageFrame(MenuCover::Nothing()));
        if (clicked)
            return clicked;
    }
}

// IDGO: the selected profile becomes current and its career starts; true when
// the hub was run (the profile page then returns without fading back).
bool GoWithSelectedProfile()
{
    ProfileRecord* profile = ProfileAtRow(SelectedRow());
    if (!profile)
    {
        ShowProfileCantGoPopup();
        return false;
    }
    g_profiles->currentProfile = profile;
    // If the difficulty page is cancelled, StartCareer returns 0 and the page stays open with this
    // profile already current.
    BuggyConfiguration::MountParts(profile->currentBuggy);
    return StartCareer() == 1;
}

void DeleteSelectedProfile(bool& rebuilt)
{
    // With 3 profiles, row 0 is index 2.
    const int index = ProfileIndexOfRow(SelectedRow(), ProfileCount());
    if (index < 0)
    {
        ShowProfileCantDeletePopup();
        return;
    }
    // Only an answer of 1 deletes.
    if (RunDeleteProfileConfirm() != 1)
        return;
    g_profiles->DeleteProfileAt(index);
    FillProfileList();
    rebuilt = true;
}

// The name the player typed, with the field's limits: at most 240 characters
// and only what fits its width.
void PrepareNameField()
{
    auto* field = FindMenuControlAs<QV7_Menu_Text>("IDHWND502");
    if (!field)
        return;
    field->m_MaxLength = 240;
    field->m_Fit = 1;
    // Focusing the field lets typing go into it without a click.
    if (g_menuManager && field->m_Page)
        field->m_Page->m_Focused = field;
}

int CreateFromNameField()
{
    auto* field = FindMenuControlAs<QV7_Menu_Text>("IDHWND502");
    // An empty name creates nothing and returns 0. The new profile gets gender 2 when IDHWND504 is
    // checked, else 1.
    if (!field || field->m_Text[0] == '\0' || !g_profiles)
        return 0;
    g_profiles->CreateProfile(field->m_Text, MenuChecked("IDHWND504") ? 2 : 1);
    // The caller treats only 2 specially, so this result refills the list.
    return 3;
}
} // namespace

int ProfileIndexOfRow(int row, int count)
{
    // With count 3, rows 0, 1 and 2 give indices 2, 1 and 0, and row 3 gives -1.
    return row >= 0 && row < count ? count - 1 - row : -1;
}

void RunProfilePage(float fade)
{
    // The main page fades out under the backdrop, and the same fade value then rises from 0 on the
    // profile page.
    if (!RunPageFade(fade, {kMainPage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
        return;
    if (g_menuManager)
    {
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(kProfilePage);
        g_menuManager->ResetPageControls();
    }
    FillProfileList();
    SetPreview(ProfileAtRow(0));
    if (!RunPageFade(fade, {kProfilePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 255.0f}))
        return;
    ClickGuard guard;
    bool rebuilt = false;
    for (;;)
    {
        const char* clicked = NextProfileClick(guard, rebuilt);
        if (!clicked)
            return;
        // When going fails, the remaining id tests do not match IDGO, so the loop simply
        // continues.
        if (Is(clicked, "IDGO") && GoWithSelectedProfile())
            return;
        if (Is(clicked, "IDDELETE"))
            DeleteSelectedProfile(rebuilt);
        if (Is(clicked, "IDNEW"))
        {
            const int created = RunCreateProfilePage();
            // A result of 2 means the create page's gate quit, so the profile page leaves at once.
            if (created == 2)
                return;
            FillProfileList();
            rebuilt = true;
        }
        if (Is(clicked, "IDBACK"))
        {
            // The main page fades back in only if the fade-out did not quit.
            if (RunPageFade(fade, {kProfilePage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 0.0f}))
                RunPageFade(fade, {kMainPage, 1, MenuCover::Backdrop, kBackdropPage, 0.8f, 255.0f});
            return;
        }
        // Rows are chosen by pressing on them: dragging over the list must not be held back.
        if (!Is(clicked, "IDPROFILES"))
            guard.Note();
    }
}

// Returns 2 on a quit, 0 on cancel, 1 on Escape, and CreateFromNameField's result (0 or 3) on OK
// or Enter.
int RunCreateProfilePage()
{
    const char* const page = "ID_PROFILE_CREATE";
    if (g_menuManager)
    {
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
        g_menuManager->ResetPageControls();
    }
    PrepareNameField();
    ClickGuard guard;
    for (;;)
    {
        const PageFrame frame = RunPageFrame(page, 1);
        if (frame.gate == FRAME_QUIT)
            return 2;
        if (!frame.Drawn())
            continue;
        const char* clicked = guard.Filter(frame.clicked);
        if (Is(clicked, "IDCANCEL"))
            return 0;
        if (Is(clicked, "IDOK"))
            return CreateFromNameField();
        if (clicked)
        {
            // A clicked control that is neither OK nor cancel sets the note, so holding the button
            // down does not click again.
            guard.Note();
            continue;
        }
        // Keys are read only in frames with no passed click.
        const int key = g_input ? g_input->GetPressedCode() : 0;
        if (key == kEscape)
            return 1;
        if (key == kEnter || key == kKeypadEnter)
            return CreateFromNameField();
    }
}

int RunDifficultyPage()
{
    const char* const page = "ID_PROFILE_DIFICULTY";
    if (g_menuManager)
    {
        g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
        g_menuManager->ResetPageControls();
    }
    // The middle option is checked each time the page opens.
    SetMenuChecked("IDHWND606", false);
    SetMenuChecked("IDHWND607", true);
    SetMenuChecked("IDHWND608", false);
    ClickGuard guard;
    for (;;)
    {
        const PageFrame frame = RunPageFrame(page, 1);
        // A quit still returns 1; the caller's next fade then quits at once as well.
        if (frame.gate == FRAME_QUIT)
            return 1;
        if (!frame.Drawn())
            continue;
        const char* clicked = guard.Filter(frame.clicked);
        if (Is(clicked, "IDCANCEL"))
            return 0;
        if (Is(clicked, "IDOK"))
            break;
        if (clicked)
            guard.Note();
    }
    ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (!profile)
        return 1;
    // Tested in this order: a later checked option wins.
    if (MenuChecked("IDHWND606"))
        profile->difficulty = 0;
    if (MenuChecked("IDHWND607"))
        profile->difficulty = 1;
    if (MenuChecked("IDHWND608"))
        profile->difficulty = 2;
    // Once the choice is recorded, later careers skip this page.
    profile->difficultyChosen = 1;
    return 1;
}

int StartCareer()
{
    ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (!profile)
        return 0;
    // The difficulty page runs only while no difficulty has been chosen. A cancel there returns 0
    // before any fade.
    const bool asked = profile->difficultyChosen == 0;
    if (asked && RunDifficultyPage() == 0)
        return 0;
    float fade = 255.0f;
    // The page the player came from, difficulty or profile, fades to black.
    if (!RunPageFade(
            fade, {asked ? "ID_PROFILE_DIFICULTY" : kProfilePage, 1, MenuCover::Black, nullptr, 0.8f, 0.0f}))
        return 1;
    EnterGarageHubPage();
    // The hub texts are written on every frame of the fade-in.
    if (!RunPageFade(fade, {"ID_INGAME", 1, MenuCover::Black, nullptr, 0.8f, 255.0f},
                     [](const char*) { WriteHubTexts(); }))
        return 1;
    RunGarageHub();
    // Returns 1 once the hub has run, whatever it did.
    return 1;
}

void ShowProfileCantGoPopup()
{
    RunOkPage("ID_PROFILE_CANT_GO", true);
}

void ShowProfileCantDeletePopup()
{
    RunOkPage("ID_PROFILE_CANT_DELETE", true);
}

int RunDeleteProfileConfirm()
{
    return RunYesNoPage("ID_PROFILE_DELETE", true);
}

void AnimateMalePlayerModel(const char* id, QV7_Menu_Picture* control)
{
    // One static preview per gender is built on the first call and shared by every control that
    // uses this callback.
    static PlayerModelPreview preview("TRIG_PLAYERM_MENU_IDLE", "TRIG_PLAYERM_MENU_MOVE");
    preview.Draw(id, control);
}

void AnimateFemalePlayerModel(const char* id, QV7_Menu_Picture* control)
{
    static PlayerModelPreview preview("TRIG_PLAYERF_MENU_IDLE", "TRIG_PLAYERF_MENU_MOVE");
    preview.Draw(id, control);
}
