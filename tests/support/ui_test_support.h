#pragma once
// Test support for windows: a recorder of the messages windows receive (through the dispatcher's hook),
// compared with expected tables; message pumping; input injected through Qt's own event path (the events a
// person's mouse and keyboard would make, sent to the window's widget); running a nested loop and acting
// inside it; and the picture of a window with its children saved as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/winuser.h"
#include "platform/win32/msgbox.h"

namespace uitest {

// How an expected message must have arrived, and what of it is compared.
enum Flags : unsigned {
    kSent = 1,     // by SendMessage or the system, synchronously
    kPosted = 2,   // taken from the queue
    kWParam = 4,   // compare wParam
    kLParam = 8,   // compare lParam
    kOptional = 16 // may be missing
};

struct Expected {
    HWND hwnd; // nullptr: any window
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The Windows name of a message number ("WM_SIZE"), or its hexadecimal value.
std::string MessageName(UINT message);

class MessageRecorder {
public:
    // Records the messages of every window until destroyed (or those of Watch()ed windows once one is).
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Watch(HWND hwnd);
    // Messages never recorded (the cursor and hit-test traffic of input, for instance).
    void Ignore(std::initializer_list<UINT> messages);
    std::vector<platform::MessageRecord> Take();
    void Clear() { Take(); }
    // The recorded messages, taken, against the table: every non-optional row must come, in order, and
    // nothing else. The failure lists both sequences.
    ::testing::AssertionResult Matches(const std::vector<Expected>& expected);

private:
    static void Hook(void* context, const platform::MessageRecord& record);

    std::mutex m_lock;
    std::set<HWND> m_windows;
    std::set<UINT> m_ignored;
    std::vector<platform::MessageRecord> m_records;
    int m_hook = 0;
};

// Dispatches everything the calling thread can retrieve now (Qt's pending events included).
void PumpPending();
// Answers each dialog whose caption starts with the text given as it starts (WM_INITDIALOG): the command is
// posted to it, so its own loop ends it. What each answered dialog showed is kept: its caption, and the text
// of one of its items (0: none) as it was when the answer came.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::string captionStart, WPARAM command = IDCANCEL, int textItem = 0);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    struct Answered {
        std::string caption;
        std::string itemText;
    };
    std::vector<Answered> Take();

private:
    static void Hook(void* context, const platform::MessageRecord& record);

    const std::string m_captionStart;
    const WPARAM m_command;
    const int m_textItem;
    std::mutex m_lock;
    std::set<HWND> m_pending;
    std::vector<Answered> m_answered;
    int m_hook = 0;
};

// Pumps until the condition holds or the time runs out; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// The same with a pump of the caller's (an application's own loop step, for one).
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& pump);

// Input through Qt's event path, on the GUI thread, at a client point of the window. The resulting
// messages are queued: pump to have them dispatched. keys: MK_SHIFT / MK_CONTROL held, and the other
// buttons held (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON) during a press, a release or a move.
enum class Button { Left, Right, Middle };
void MousePress(HWND hwnd, POINT client, Button button = Button::Left, unsigned keys = 0);
void MouseRelease(HWND hwnd, POINT client, Button button = Button::Left, unsigned keys = 0);
void MouseClick(HWND hwnd, POINT client, Button button = Button::Left, unsigned keys = 0);
void MouseDoubleClick(HWND hwnd, POINT client, Button button = Button::Left, unsigned keys = 0);
void MouseMove(HWND hwnd, POINT client, unsigned keys = 0);
// The mouse leaves the window (for another window or the desktop).
void MouseLeave(HWND hwnd);
void MouseWheel(HWND hwnd, POINT client, int delta, unsigned keys = 0);
// The same notch queued as the windowing system queues its input: delivered when the event loop next runs,
// with the other input that came meanwhile (a busy program takes several notches at once).
void QueueMouseWheel(HWND hwnd, POINT client, int delta, unsigned keys = 0);
// Alt held, with the MK_ flags of a key (Windows has no MK_ flag for it).
constexpr unsigned kAltHeld = 0x10000;
// A key by virtual key, with the text it types (nothing for 0). keys: MK_SHIFT / MK_CONTROL / kAltHeld held.
void KeyPress(HWND hwnd, int virtualKey, char text = 0, unsigned keys = 0);
void KeyRelease(HWND hwnd, int virtualKey, unsigned keys = 0);
void KeyClick(HWND hwnd, int virtualKey, char text = 0, unsigned keys = 0);
// A person's click on the close box of a top-level window's frame.
void PressCloseBox(HWND hwnd);
// Files dropped on the window at a client point (native paths).
void DropFiles(HWND hwnd, POINT client, const std::vector<std::string>& nativePaths);
// Text and files (native paths) dragged onto the window at a client point, moved there and dropped; with
// neither, data of a format of no window's. What the window took: the drag on entering and the drop.
struct DragResult {
    bool entered;
    bool dropped;
};
DragResult DragAndDrop(HWND hwnd, POINT client, const std::string& text,
                       const std::vector<std::string>& nativePaths);

// A popup menu that opens later (a right click's, once pumped), answered by a person's keys: the item found
// through its captions (UTF-8, submenus first) is reached with the arrow keys and chosen with Return; an
// empty path closes the menu with Escape. What the person saw: the captions of each menu opened, in order
// ("-" for a separator, a submenu's caption ending in " >"), and whether the item was there to choose.
struct MenuChoice {
    bool opened = false;
    bool chosen = false;
    std::vector<std::vector<std::string>> seen;
    std::vector<RECT> where; // each menu's rectangle on the screen, as it opened
};
std::shared_ptr<MenuChoice> ChooseFromNextMenu(const std::vector<std::string>& captions, int timeoutMs = 5000);

// Runs act from inside the loop of a popup menu that opens later, once it shows, with its captions (as
// ChooseFromNextMenu sees them) and its rectangle on the screen; the menu stays open.
void WhenMenuShown(const std::function<void(const std::vector<std::string>&, RECT)>& act, int timeoutMs = 10000);

// The screen rectangle of the item of the popup menu now shown whose caption is given (as ChooseFromNextMenu
// sees captions); false when no menu shows it.
bool ShownMenuItem(const std::string& caption, RECT& where);

// The window's rectangle in its parent's client coordinates (the screen's for a top-level window).
RECT RectInParent(HWND hwnd);

// Runs act from inside the nested loop that loop() starts, as soon as that loop waits for messages, and
// returns what loop() returns.
int RunInsideLoop(const std::function<int()>& loop, const std::function<void()>& act);

// Paints what is due, then saves the window with its children as <name>.png in the build's artifact
// folder; the path, or an empty string on failure.
std::string GrabToPng(HWND hwnd, const std::string& name);
// A picture of width x height pixels (0xRRGGBB, top row first) saved beside the grabs; its path, or empty.
std::string PixelsToPng(const std::string& name, int width, int height, const std::vector<unsigned>& rgb);
// The colour (0x00BBGGRR) of a pixel of the window's grabbed picture (window coordinates: a bordered
// window's client area starts inside its border); CLR_INVALID outside.
DWORD GrabPixel(HWND hwnd, int x, int y);
// The same for a point of the window's client area.
DWORD GrabClientPixel(HWND hwnd, int x, int y);
// Moves and sizes a top-level window so that its client area has the size given, centred on a screen point.
void PlaceClientArea(HWND hwnd, POINT centreOnScreen, SIZE client);
// The colours of an area of the grabbed picture, row by row (CLR_INVALID for pixels outside the picture).
std::vector<DWORD> GrabPixels(HWND hwnd, RECT area);

// How many times the item view behind a list or tree view window laid out all its rows anew (its model
// reset) while `during` ran and the loop then pumped: a view filled row by row shows its rows once, not
// once a row; -1 when the window is no item view.
int ViewShowings(HWND view, const std::function<void()>& during);

} // namespace uitest
