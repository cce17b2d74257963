// The "Edit" class: single-line edits on QLineEdit, multi-line ones on QPlainTextEdit. Typed characters
// arrive as WM_CHAR first, so ES_NUMBER, the case styles, the limit and any subclass act before the widget.
// The limit binds what a person enters (typing, pasting) and EM_REPLACESEL, never WM_SETTEXT: the widget's
// own maximum stays open and the limit is kept beside it.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <climits>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/input.h"
#include "platform/win32/msgbox.h"

namespace winui::controls {

namespace {

// Windows' limit before EM_LIMITTEXT, and what EM_LIMITTEXT 0 gives.
constexpr int kDefaultLimit = 32767;
// One below INT_MAX; it serves both as the widget's own maximum and as the limit a single-line
// edit gets from EM_LIMITTEXT 0.
constexpr int kSingleLineMaximum = 0x7FFFFFFE;

// Carries the entry limit next to the widget. Only FilterChar and InsertLimited apply it, through
// LimitOf, so text set by WM_SETTEXT may be longer than m_limit.
class SingleLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int m_limit = kDefaultLimit;
};

class MultiLineEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    int m_limit = kDefaultLimit;
    // Set by every textChanged that isn't blocked, and read and written by EM_GETMODIFY and
    // EM_SETMODIFY. A single-line edit uses QLineEdit's own flag instead.
    bool m_modified = false;
};

// A multi-line edit's text breaks lines with "\r\n", as on Windows; the widget holds "\n".
QString FromWindowsLines(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Expects text with bare "\n" only: "a\nb" grows from 3 to 4 characters, but a "\r\n" already
// there would become "\r\r\n".
QString ToWindowsLines(QString text) {
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Builds the widget for the window's styles and wires its changes back to the window. The signal
// is connected last, so the initial text neither notifies the parent nor marks a multi-line edit
// as modified.
QWidget* MakeEdit(HWND hwnd, QWidget* host, DWORD style, const char* text) {
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    const bool framed = (style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE);
    const DWORD alignBits = style & (ES_CENTER | ES_RIGHT);
    // ES_CENTER and ES_RIGHT together match neither test and fall back to left.
    const Qt::Alignment align = alignBits == ES_CENTER ? Qt::AlignHCenter : alignBits == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (style & ES_MULTILINE) {
        auto* edit = new MultiLineEdit(host);
        edit->setPlainText(FromWindowsLines(ToQt(text)));
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Either horizontal style turns wrapping off; without them lines wrap at the widget's
        // width.
        edit->setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                     : QPlainTextEdit::WidgetWidth);
        edit->setTabChangesFocus(true);
        edit->document()->setDefaultTextOption(QTextOption(align));
        // Passing edit as the context ends the connection with the widget. DefWindowProcA stores
        // the text directly, so EditProc isn't entered again, which would set the widget's text
        // from within its own change signal. The store comes before the notifications so that the
        // window's text is current when the parent reacts.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [hwnd, edit] {
            edit->m_modified = true;
            const std::string now = FromQt(ToWindowsLines(edit->toPlainText()));
            DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(now.c_str()));
            NotifyCommand(hwnd, EN_UPDATE);
            NotifyCommand(hwnd, EN_CHANGE);
        });
        return edit;
    }
    auto* edit = new SingleLineEdit(host);
    // Must come before setText: QLineEdit's default maximum of 32767 would cut a longer initial
    // text.
    edit->setMaxLength(kSingleLineMaximum);
    edit->setText(ToQt(text));
    edit->setReadOnly((style & ES_READONLY) != 0);
    edit->setFrame(framed);
    edit->setAlignment(align | Qt::AlignVCenter);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd](const QString& now) {
        // The converted string is a temporary that lives until the call returns, long enough for
        // its pointer to be read.
        DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FromQt(now).c_str()));
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
    });
    return edit;
}

// Multi-line text comes back with "\r\n", so a line break counts as two characters in the lengths
// taken from it. A null or other widget gives an empty string.
QString TextOf(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w))
        return ToWindowsLines(multi->toPlainText());
    return QString();
}

// The selection as (start, end); both the caret without one.
std::pair<int, int> Selection(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // QLineEdit reports -1 as the selection start when nothing is selected, so the caret is
        // asked for separately. QTextCursor already gives its position for both ends.
        if (line->hasSelectedText())
            return {line->selectionStart(), line->selectionEnd()};
        return {line->cursorPosition(), line->cursorPosition()};
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        const QTextCursor c = multi->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    return {0, 0};
}

// Follows EM_SETSEL's rules: with "hello", (0, -1) selects all five characters, (3, 99) is clamped
// to 3..5, and a start of -1 drops the selection and leaves the caret at its end.
void Select(QWidget* w, int start, int end) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* multi = qobject_cast<QPlainTextEdit*>(w);
    const int length = static_cast<int>(line ? line->text().size() : multi ? multi->toPlainText().size() : 0);
    if (start == -1) { // no selection: the caret stays
        const int caret = Selection(w).second;
        start = end = caret;
    }
    if (end == -1)
        end = length;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (line) {
        if (start == end)
            line->setCursorPosition(end);
        else
            line->setSelection(start, end - start); // the caret ends at end, as on Windows
    } else if (multi) {
        // textCursor() returns a copy, so nothing shows until setTextCursor. The first setPosition
        // moves anchor and caret together, the second only the caret; swapping them would put the
        // caret at start.
        QTextCursor c = multi->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        multi->setTextCursor(c);
    }
}

// Uses dynamic_cast because the two edit classes have no Q_OBJECT, which qobject_cast needs. Other
// widgets give 0, which leaves no room for typing.
int LimitOf(QWidget* w) {
    if (auto* line = dynamic_cast<SingleLineEdit*>(w))
        return line->m_limit;
    if (auto* multi = dynamic_cast<MultiLineEdit*>(w))
        return multi->m_limit;
    return 0;
}

// What WM_CHAR becomes before the widget types it: 0 drops it.
WPARAM FilterChar(HWND hwnd, QWidget* w, WPARAM ch) {
    const DWORD style = StyleOf(hwnd);
    const auto c = static_cast<unsigned char>(ch & 0xFF);
    // Control characters such as Backspace and Tab skip the digit, case and limit checks, so a
    // full edit can still be erased. Only Enter in a single-line edit is dropped.
    if (c < 0x20 || c == 0x7F)
        return (c == '\r' && !(style & ES_MULTILINE)) ? 0 : ch;
    if ((style & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(0);
        return 0;
    }
    if (style & ES_UPPERCASE)
        ch = static_cast<WPARAM>(std::toupper(c));
    else if (style & ES_LOWERCASE)
        ch = static_cast<WPARAM>(std::tolower(c));
    // The typed character replaces the selection, so selected text doesn't count. With a limit of
    // 10 and 10 characters, typing over 3 selected ones gives 8 and passes; with no selection it
    // gives 11 and is refused.
    const auto [start, end] = Selection(w);
    if (static_cast<qsizetype>(TextOf(w).size()) - (end - start) + 1 > LimitOf(w)) {
        NotifyCommand(hwnd, EN_MAXTEXT);
        return 0;
    }
    return ch;
}

// Replaces the selection with as much of text as the limit lets in (a single-line edit takes the first
// line only); EN_MAXTEXT when some was refused.
void InsertLimited(HWND hwnd, QWidget* w, QString text) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* multi = qobject_cast<QPlainTextEdit*>(w);
    if (line) {
        const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
        if (lineEnd >= 0)
            text.truncate(lineEnd);
    }
    const auto [start, end] = Selection(w);
    // Room is the limit less what stays after the selection goes: limit 10, 8 characters, 2
    // selected gives 4. It is held at 0 because WM_SETTEXT may already have put in more than the
    // limit.
    const qsizetype room = std::max<qsizetype>(0, LimitOf(w) - (TextOf(w).size() - (end - start)));
    const bool refused = text.size() > room;
    if (refused) {
        // With room for 2, "a\r\nb" is cut to "a\r", and the stray "\r" then goes too, leaving
        // "a".
        text.truncate(room);
        if (multi && text.endsWith(QLatin1Char('\r'))) // never half of a line break
            text.chop(1);
    }
    // Both inserts replace the selection and raise textChanged, so the stored text and EN_CHANGE
    // follow from the handler set in MakeEdit. EN_MAXTEXT comes after them.
    if (line)
        line->insert(text);
    else if (multi)
        multi->textCursor().insertText(FromWindowsLines(text));
    if (refused)
        NotifyCommand(hwnd, EN_MAXTEXT);
}

// The keyboard's clipboard keys, as the edit's own messages (a subclass sees and may refuse them).
UINT ClipboardMessageOfChar(WPARAM ch) {
    switch (ch) {
    case 0x03: // Ctrl+C
        return WM_COPY;
    case 0x16: // Ctrl+V
        return WM_PASTE;
    case 0x18: // Ctrl+X
        return WM_CUT;
    case 0x1A: // Ctrl+Z
        return WM_UNDO;
    default:
        return 0;
    }
}
// Shift+Insert pastes, Ctrl+Insert copies and Shift+Delete cuts. Insert with both keys or neither,
// and Delete without Shift or with Ctrl, give 0 and go on as ordinary keys. GetKeyState is
// negative while a key is down.
UINT ClipboardMessageOfKey(WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (vk == VK_INSERT && (shift != control))
        return shift ? WM_PASTE : WM_COPY;
    if (vk == VK_DELETE && shift && !control)
        return WM_CUT;
    return 0;
}

// Answers the edit's messages from the widget, which holds the live text. A case that returns is
// finished; one that breaks passes on to DefControlProc, with wParam as changed so far. Past the
// null check, the branches without line rely on the widget being a MultiLineEdit.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = WidgetOf(hwnd);
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* multi = dynamic_cast<MultiLineEdit*>(w);
    if (!w)
        return DefControlProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CHAR:
        if (const UINT clip = ClipboardMessageOfChar(wParam)) {
            SendMessageA(hwnd, clip, 0, 0);
            return 0;
        }
        // The filtered character replaces wParam, so DefControlProc receives the upper- or
        // lower-case form.
        wParam = FilterChar(hwnd, w, wParam);
        if (!wParam)
            return 0;
        break;
    case WM_KEYDOWN:
        if (const UINT clip = ClipboardMessageOfKey(wParam)) {
            SendMessageA(hwnd, clip, 0, 0);
            return 0;
        }
        // Ctrl+C, V, X and Z act through their characters; the widget's own shortcuts would bypass the limit.
        if (GetKeyState(VK_CONTROL) < 0 && (wParam == 'C' || wParam == 'V' || wParam == 'X' || wParam == 'Z'))
            return 0;
        break;
    case WM_SETTEXT: {
        const QString text = ToQt(lParam ? reinterpret_cast<const char*>(lParam) : "");
        if (line) {
            line->setText(text); // a single-line edit tells its parent (EN_CHANGE), a multi-line one does not
        } else {
            // Blocking the signal also skips the handler that stores the text and sets m_modified,
            // so the window's copy is updated only by the DefWindowProcA call below.
            const QSignalBlocker quiet(multi);
            multi->setPlainText(FromWindowsLines(text));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_GETTEXT:
        return CopyOut(FromQt(TextOf(w)), reinterpret_cast<char*>(lParam), static_cast<std::size_t>(wParam));
    case WM_GETTEXTLENGTH:
        // Counts the converted string that WM_GETTEXT copies, not QString's own units, so a caller
        // can size its buffer from it.
        return static_cast<LRESULT>(FromQt(TextOf(w)).size());
    case EM_GETSEL: {
        const auto [start, end] = Selection(w);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // The result has only 16 bits for each end, so a position of 70000 reads as 65535 here;
        // the pointers above receive the full values.
        return MAKELRESULT(std::min(start, 0xFFFF), std::min(end, 0xFFFF));
    }
    case EM_SETSEL:
        Select(w, static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        InsertLimited(hwnd, w, ToQt(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return 0;
    case EM_LIMITTEXT: {
        // Clamped before the cast, so a huge value such as 0xFFFFFFFF becomes INT_MAX and not -1.
        // A lower limit leaves the present text alone and only holds back later entry.
        int limit = static_cast<int>(std::min<WPARAM>(wParam, INT_MAX));
        if (limit == 0)
            limit = line ? kSingleLineMaximum : INT_MAX;
        if (auto* single = dynamic_cast<SingleLineEdit*>(w))
            single->m_limit = limit;
        else if (multi)
            multi->m_limit = limit;
        return 0;
    }
    case EM_GETLIMITTEXT:
        return LimitOf(w);
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam != 0);
        else
            multi->setReadOnly(wParam != 0);
        // The style bit must follow the widget's state, because WM_PASTE decides by ES_READONLY in
        // the style.
        SetWindowLongPtrA(hwnd, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? (StyleOf(hwnd) | ES_READONLY) : (StyleOf(hwnd) & ~ES_READONLY)));
        return TRUE;
    case EM_GETMODIFY:
        return line ? line->isModified() : multi->m_modified;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam != 0);
        else
            multi->m_modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        // An empty document still has one block, so the count is at least 1.
        return line ? 1 : multi->document()->blockCount();
    case WM_PASTE:
        // Pastes through InsertLimited and not the widget's own paste, which knows nothing of
        // m_limit. Its inserts work on a read-only widget too, so the style has to be tested
        // first.
        if (!(StyleOf(hwnd) & ES_READONLY))
            InsertLimited(hwnd, w, QGuiApplication::clipboard()->text());
        return 0;
    case WM_CUT:
    case WM_COPY:
    case WM_CLEAR:
    case WM_UNDO:
        if (line) {
            msg == WM_CUT     ? line->cut()
            : msg == WM_COPY  ? line->copy()
            : msg == WM_CLEAR ? line->del()
                              : line->undo();
        } else {
            msg == WM_CUT     ? multi->cut()
            : msg == WM_COPY  ? multi->copy()
            : msg == WM_CLEAR ? multi->textCursor().removeSelectedText()
                              : multi->undo();
        }
        return msg == WM_UNDO ? TRUE : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The parent is told first, then the message goes on to DefControlProc.
        NotifyCommand(hwnd, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        break;
    default:
        break;
    }
    return DefControlProc(hwnd, msg, wParam, lParam);
}

// Ties the class name to its procedure and widget maker; nothing else here refers to EditProc or
// MakeEdit, so without this object neither would be used.
const ControlClassRegistrar kEdit{{WC_EDITA, EditProc, MakeEdit, CS_DBLCLKS, WM_CTLCOLOREDIT}};

} // namespace

} // namespace winui::controls
