// The "Static" class: text, bitmaps, rectangles and frames on Qt's label and frame.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/ui/detail/control_class.h"

namespace winui::controls {

namespace {

// A label that remembers the bitmap handle STM_SETIMAGE gave it (the program owns the bitmap).
class StaticLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // Kept only so that STM_GETIMAGE and the next STM_SETIMAGE can hand it back; the label never
    // deletes it.
    HBITMAP m_bitmap = nullptr;
};

// "&&" is an ampersand; a lone "&" marks a mnemonic, which is not shown.
QString Shown(DWORD style, const char* text) {
    QString shown = ToQt(text ? text : "");
    // The pairs are parked as \x01 first, because removing the lone ampersands would otherwise
    // take them too: "Save && &Exit" becomes "Save & Exit".
    if (!(style & SS_NOPREFIX))
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    return shown;
}

QWidget* MakeStatic(HWND, QWidget* host, DWORD style, const char* text) {
    const DWORD type = style & SS_TYPEMASK;
    if (!(style & SS_NOTIFY))
        host->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks go to the window below, as on Windows
    QFrame* frame = nullptr;
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        frame = new QFrame(host);
        // The six types are numbered in a row, rectangles before frames, in the same order of
        // shades. SS_GRAYFRAME is 4 past SS_BLACKRECT, and 4 % 3 gives 1, the grey.
        const int shade = (type - SS_BLACKRECT) % 3; // black, grey, white
        const QColor colour = shade == 0 ? QColor(0, 0, 0) : shade == 1 ? QColor(128, 128, 128) : QColor(255, 255, 255);
        QPalette palette = frame->palette();
        // A rectangle is a filled background, which Qt paints only with auto fill on. A frame is
        // just an outline, and a plain QFrame draws that in the WindowText colour.
        if (type <= SS_WHITERECT) {
            palette.setColor(QPalette::Window, colour);
            frame->setAutoFillBackground(true);
        } else {
            palette.setColor(QPalette::WindowText, colour);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        frame->setPalette(palette);
        return frame;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
        frame = new QFrame(host);
        frame->setFrameStyle((type == SS_ETCHEDHORZ   ? QFrame::HLine
                              : type == SS_ETCHEDVERT ? QFrame::VLine
                                                      : QFrame::Box) |
                             QFrame::Sunken);
        return frame;
    default:
        break;
    }
    auto* label = new StaticLabel(host);
    label->setAutoFillBackground(true);
    // QLabel would otherwise guess the format and could render text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    if (style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A bitmap control returns before its text is used; the picture arrives later with
    // STM_SETIMAGE.
    if (type == SS_BITMAP) {
        label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    Qt::Alignment align = Qt::AlignTop;
    align |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    // For text, SS_CENTERIMAGE means vertical centring, so the top flag has to be taken out before
    // the other is added.
    if (style & SS_CENTERIMAGE)
        align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    label->setAlignment(align);
    // Only these three types wrap; others, such as SS_LEFTNOWORDWRAP, do not.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    label->setText(Shown(style, text));
    return label;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Rectangles and frames are plain QFrames and not a StaticLabel, so the pointer is tested
    // before each use.
    auto* label = WidgetAs<StaticLabel>(hwnd);
    switch (msg) {
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP || !label)
            return 0;
        // The previous handle goes back to the program, which can then free it or use it again.
        const HBITMAP old = label->m_bitmap;
        label->m_bitmap = reinterpret_cast<HBITMAP>(lParam);
        label->setPixmap(QPixmap::fromImage(ImageOfBitmap(label->m_bitmap)));
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP && label ? reinterpret_cast<LRESULT>(label->m_bitmap) : 0;
    case WM_SETTEXT:
        // Setting a text on a QLabel drops its pixmap, so a bitmap control skips this. The default
        // procedure still receives the text unchanged, with its ampersands.
        if (label && (StyleOf(hwnd) & SS_TYPEMASK) != SS_BITMAP)
            label->setText(Shown(StyleOf(hwnd), reinterpret_cast<const char*>(lParam)));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
        // Without SS_NOTIFY the click is swallowed and the parent hears nothing.
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyCommand(hwnd, STN_DBLCLK);
        return 0;
    default:
        return DefControlProc(hwnd, msg, wParam, lParam);
    }
}

const ControlClassRegistrar kStatic{{WC_STATICA, StaticProc, MakeStatic, 0, WM_CTLCOLORSTATIC}};

} // namespace

} // namespace winui::controls
