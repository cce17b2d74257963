/*
 * Gives each settings dialog test the same start and records what the dialog does to the outside.
 * SetUp opens a settings file, fills the globals and replaces the viewport calls and the message
 * box presenter with lambdas that write to static lists; TearDown takes them out again.
 * SettingsText and ItemText read back what a dialog stored or shows, while TextsFit measures its
 * labels against the room in their controls.
 */
#include "tests/shell/settings_dialog_fixture.h"

#include <cstring>
#include <sstream>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/msgbox.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace shelltest {

// Static because the recording lambdas capture nothing and can reach only static storage. They
// outlive a test, so SetUp empties them.
std::vector<ViewportCall> SettingsDialogTest::s_calls;
std::vector<std::string> SettingsDialogTest::s_boxes;
int SettingsDialogTest::s_boxAnswer = IDOK;

namespace {
platform::MessageBoxPresenter g_previous = nullptr;

} // namespace

void SettingsDialogTest::SetUp() {
    m_dir.RelocatePlatformFolders();
    m_settings = std::make_unique<CSettings>((m_dir / "KXSettings.ini").c_str());
    gSettings = m_settings.get();
    gUiLanguage = 1;
    // Only the level characters are written; the recording lambda reads the levels as C strings
    // and so relies on the terminator behind them.
    std::memset(gAnnotLevel, '1', kAnnotLevelChars);
    std::memset(gAnnotLevelOff, '0', kAnnotLevelChars);
    gAnnotApplyChoice = 22019;
    gMultiMode = 1;
    gCineSpeed = 50;
    gCineDirection = 0;
    gRulerVertical = gRulerHorizontal = 0;
    s_calls.clear();
    s_boxes.clear();
    s_boxAnswer = IDOK;
    gViewportCalls.ApplyAnnotateLevel = [](const char* level, const char* off, int choice) {
        s_calls.push_back({"ApplyAnnotateLevel", {choice}, std::string(level) + "/" + off});
    };
    gViewportCalls.UpdateAnnotParamsOnAll = [](int showInfo, CFont* font, COLORREF colour, int style, int width) {
        // Without a font the structure stays zeroed, and the call is recorded with an empty face
        // name and height, as "/0".
        LOGFONT lf{};
        if (font)
            font->GetLogFont(&lf);
        s_calls.push_back({"UpdateAnnotParamsOnAll", {showInfo, static_cast<int>(colour), style, width},
                           std::string(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight)});
    };
    gViewportCalls.SetDisplaySetting = [](int code) { s_calls.push_back({"SetDisplaySetting", {code}, ""}); };
    gViewportCalls.ApplyContrast = [](int width, int centre, int index) {
        s_calls.push_back({"ApplyContrast", {width, centre, index}, ""});
    };
    // No box opens, so no test waits for a click. The answer is read at the time of the call, so a
    // test can change it between two boxes.
    g_previous = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT) {
        s_boxes.emplace_back(text ? text : "");
        return s_boxAnswer;
    });
}

void SettingsDialogTest::TearDown() {
    platform::SetMessageBoxPresenter(g_previous);
    gViewportCalls = {};
    // The global pointer does not own the settings, so it is cleared before the object behind it
    // is deleted.
    gSettings = nullptr;
    m_settings.reset();
    gUiLanguage = 1;
    // Messages still queued are handled here rather than in the next test.
    uitest::PumpPending();
}

// Flattens the sections to one string in their stored order, such as "[A]x=1;y=2;", so that a test
// can compare everything at once.
std::string SettingsDialogTest::SettingsText() const {
    std::ostringstream out;
    for (const SettingsSection& section : m_settings->GetSections()) {
        out << '[' << section.name << "]";
        for (std::size_t i = 0; i < section.keys.size(); ++i)
            out << section.keys[i] << '=' << section.values[i] << ';';
    }
    return out.str();
}

std::string ItemText(HWND hDlg, int id) {
    // Zeroed first, so it reads as empty if nothing is written. A text of more than 255 characters
    // comes back cut.
    char text[256] = {};
    GetDlgItemTextA(hDlg, id, text, sizeof text);
    return text;
}

namespace {

std::string WindowText(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The text as drawn: "&&" is one '&', a single '&' marks the mnemonic and takes no room.
std::string Drawn(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps over the first '&' and keeps what follows: "&Open" gives "Open" and "A&&B" gives
        // "A&B". A lone '&' at the very end is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

SIZE Extent(HWND hwnd, HFONT font, const std::string& text) {
    SIZE size{};
    const HDC dc = GetDC(hwnd);
    // The old font is selected back before the context is released, so the caller's font is not
    // left in it.
    const HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size;
}

} // namespace

::testing::AssertionResult TextsFit(HWND hDlg) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0));
    std::ostringstream failures;
    RECT dialogRect{};
    GetWindowRect(hDlg, &dialogRect);
    const std::string caption = WindowText(hDlg);
    if (!caption.empty()) {
        // The caption's font is the system's, close to the dialog's; leave room for the close box.
        const SIZE size = Extent(hDlg, font, caption);
        if (size.cx > dialogRect.right - dialogRect.left - 32)
            failures << "caption \"" << caption << "\" " << size.cx << " px in " << dialogRect.right - dialogRect.left
                     << "\n";
    }
    for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        const std::string text = Drawn(WindowText(child));
        // Texts in other classes, such as edit fields, may well be longer than the control, so
        // only buttons and static texts are measured.
        if (text.empty() || (strcasecmp(cls, "Button") != 0 && strcasecmp(cls, "Static") != 0))
            continue;
        RECT rect{};
        GetClientRect(child, &rect);
        const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        const DWORD type = style & BS_TYPEMASK;
        int room = rect.right;
        // A push button 75 wide leaves 67 for its text, a check box of that width 57; a static
        // text may use the full width.
        if (strcasecmp(cls, "Button") == 0) {
            if (type == BS_GROUPBOX)
                room -= 16; // the frame's corners on both sides of the title
            else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                     type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE)
                room -= 18; // the box and the gap after it
            else
                room -= 8; // the raised frame
        }
        const SIZE size = Extent(child, font, text);
        // The text is measured as one line, so a label that would wrap counts with its whole
        // length. A group box is tested for width alone.
        const bool tooHigh = type != BS_GROUPBOX && size.cy > rect.bottom;
        if (size.cx > room || tooHigh)
            failures << "control " << GetDlgCtrlID(child) << " \"" << text << "\" " << size.cx << "x" << size.cy
                     << " px in " << room << "x" << rect.bottom << "\n";
    }
    // Failures are gathered over the whole dialog, so one run names every label that is too large.
    const std::string text = failures.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text;
}

} // namespace shelltest
