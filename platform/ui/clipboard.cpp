/*
 * Implements the Win32 clipboard calls over Qt's clipboard, holding at most one text and one
 * bitmap in s_state under s_lock. A thread opens the clipboard, empties, sets or gets data, then
 * closes it; only the format query works without opening. Changes collect in s_state and on
 * closing are copied to Qt types for Publish, which runs on the GUI thread. In the other direction
 * ReadDesktop, called before a get or a format query, takes in what another program put there.
 * s_seen joins the two: it marks the desktop data that s_state already reflects.
 */
#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMetaObject>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/detail/qt_gui_thread.h"
#include "platform/win32/errors.h"
#include "platform/win32/global_memory.h"

namespace {

struct State {
    bool open = false;
    std::thread::id openedBy;
    HGLOBAL text = nullptr;  // CF_TEXT, owned
    HBITMAP bitmap = nullptr; // CF_BITMAP, owned
    bool changed = false;     // set since opened: the desktop gets it on close
    bool fromDesktop = false; // what is held was read from the desktop, not set here
};

std::mutex s_lock;
State s_state;
// The desktop's data that what is held came from or went to: while the desktop still has it, what is held
// is current. Compared, never dereferenced.
const QMimeData* s_seen = nullptr;

// Needs s_lock held. openedBy keeps its old value after a close, so it counts only together with
// open.
bool OpenedHere() {
    return s_state.open && s_state.openedBy == std::this_thread::get_id();
}

// Needs s_lock held. Clearing the handles makes a second call harmless; the flags are left to the
// callers, which set them differently.
void FreeData() {
    if (s_state.text)
        GlobalFree(s_state.text);
    if (s_state.bitmap)
        DeleteObject(s_state.bitmap);
    s_state.text = nullptr;
    s_state.bitmap = nullptr;
}

// Copies the pixels through GetDIBits; a bad handle, an empty size or fewer rows than asked for
// give a null image. A row three pixels wide takes 12 bytes in both layouts, so the whole picture
// goes over in one call.
QImage BitmapToImage(HBITMAP bitmap) {
    BITMAP description{};
    if (GetObjectA(bitmap, sizeof description, &description) == 0 || description.bmWidth <= 0 ||
        description.bmHeight <= 0)
        return QImage();
    QImage image(description.bmWidth, description.bmHeight, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = -description.bmHeight; // top-down, as QImage lays rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // QImage rows of 32 bits are 4-byte aligned like DIB rows.
    const HDC dc = CreateCompatibleDC(nullptr);
    const bool copied = dc && GetDIBits(dc, bitmap, 0, static_cast<UINT>(description.bmHeight), image.bits(), &info,
                                        DIB_RGB_COLORS) == description.bmHeight;
    if (dc)
        DeleteDC(dc);
    return copied ? image : QImage();
}

HBITMAP ImageToBitmap(const QImage& source) {
    // Converted first, so that the rows match the 32-bit header below whatever format the source
    // has.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    const HBITMAP bitmap = CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
    if (!bitmap)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(image.height()), image.constBits(), &info,
                  DIB_RGB_COLORS) != image.height()) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HGLOBAL TextToGlobal(const std::string& text) {
    // The extra byte is for the terminator: "abc" takes 4 bytes.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory)
        return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(memory));
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    return memory;
}

// The text of a CF_TEXT block, up to its terminator or its end.
std::string GlobalToText(HGLOBAL memory) {
    const SIZE_T size = GlobalSize(memory);
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    if (!bytes)
        return std::string();
    std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(memory);
    return text;
}

// Hands the data set in the process to the desktop's clipboard; GUI thread.
void Publish(const QImage& image, const std::string& text, bool hasText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* mime = new QMimeData;
    if (!image.isNull())
        mime->setImageData(image);
    if (hasText)
        mime->setText(winui::ToQString(text));
    clipboard->setMimeData(mime);
    // Locked only after setMimeData, so code run by Qt's change signal can still call the
    // clipboard functions on this thread.
    std::lock_guard<std::mutex> guard(s_lock);
    // Without this the next ReadDesktop would take the program's own data for another program's,
    // free the held handles and read it back.
    s_seen = clipboard->mimeData();
}

// Replaces what is held by the desktop's clipboard when another program set it; GUI thread, lock held.
void ReadDesktop() {
    // Qt's clipboard belongs to the GUI thread, so other threads get what was last held. Data set
    // since the opening is not published yet and must not be replaced by what the desktop still
    // has.
    if (!winui::OnWidgetThread() || (s_state.open && s_state.changed))
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == s_seen)
        return;
    // Recorded before the conversions: data that cannot be converted leaves its format empty and
    // is not tried again until the desktop's data changes.
    s_seen = mime;
    FreeData();
    s_state.fromDesktop = true;
    if (!mime)
        return;
    if (mime->hasImage())
        s_state.bitmap = ImageToBitmap(qvariant_cast<QImage>(mime->imageData()));
    if (mime->hasText())
        s_state.text = TextToGlobal(winui::FromQString(mime->text()));
}

} // namespace

BOOL OpenClipboard(HWND /*owner*/) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_state.open && !OpenedHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s_state.open = true;
    s_state.openedBy = std::this_thread::get_id();
    s_state.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    // Copies are taken under the lock and published after its release, because Publish locks
    // s_lock itself and the mutex is not recursive. s_state keeps its handles, so the process can
    // still read them after the close.
    QImage image;
    std::string text;
    bool hasText = false, publish = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (!OpenedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        s_state.open = false;
        publish = s_state.changed;
        if (publish) {
            if (s_state.bitmap)
                image = BitmapToImage(s_state.bitmap);
            hasText = s_state.text != nullptr;
            if (hasText)
                text = GlobalToText(s_state.text);
        }
    }
    if (!publish)
        return TRUE;
    if (winui::OnWidgetThread()) {
        Publish(image, text, hasText);
    } else if (QCoreApplication::instance()) {
        // The lambda carries its own copies, since this call returns before the GUI thread runs
        // it. With no application object the data just stays in the process.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [image, text, hasText] { Publish(image, text, hasText); },
                                  Qt::QueuedConnection);
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> guard(s_lock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeData();
    s_state.fromDesktop = false;
    // Emptying is a change in itself: closing without setting anything publishes empty data, which
    // clears the desktop's clipboard.
    s_state.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Checked before anything is freed or taken over, so after a failure the caller still owns the
    // data.
    const bool valid = data && ((format == CF_BITMAP && GetObjectType(data) == OBJ_BITMAP) ||
                                (format == CF_TEXT && GlobalSize(data) > 0));
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Both formats read from the desktop go, so that a new text is not published beside another
    // program's picture.
    if (s_state.fromDesktop) {
        FreeData();
        s_state.fromDesktop = false;
    }
    if (format == CF_BITMAP) {
        // Setting the handle already held must not delete it.
        if (s_state.bitmap && s_state.bitmap != data)
            DeleteObject(s_state.bitmap);
        s_state.bitmap = static_cast<HBITMAP>(data);
    } else {
        if (s_state.text && s_state.text != data)
            GlobalFree(s_state.text);
        s_state.text = data;
    }
    s_state.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    ReadDesktop();
    if (format == CF_BITMAP)
        return s_state.bitmap;
    if (format == CF_TEXT)
        return s_state.text;
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::lock_guard<std::mutex> guard(s_lock);
    // Brings the handles up to date first, so a format counts as available only when its
    // conversion gave one.
    ReadDesktop();
    return (format == CF_BITMAP && s_state.bitmap) || (format == CF_TEXT && s_state.text) ? TRUE : FALSE;
}
