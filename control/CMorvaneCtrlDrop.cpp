// Texts dropped on a viewport and what each mode makes of them, the image addition's hand-over file
// "paramAddImg", and the payload of an image dragged out of a viewport.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "control/CMorvaneCtrl.h"
#include "control/MorvaneModule.h"
#include "control/PrintRaster.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tools/CDicomImageInfo.h"

namespace {

constexpr const char* kAddImageWindowKey = "MsgZT_MiniViewFrame_AddImage_Add_Soustraire";

// The text up to and including the first at sign, its 'A' just before that sign replaced by the control
// index (which may make it longer); empty when there is no at sign.
std::string HeadOf(const std::string& text, int index) {
    const std::size_t at = text.find('@');
    if (at == std::string::npos)
        return std::string();
    std::string head = text.substr(0, at + 1);
    if (at > 0 && head[at - 1] == 'A')
        head.replace(at - 1, 1, std::to_string(index));
    return head;
}

// The text after the first occurrence of c; the whole text without one.
std::string AfterFirst(const std::string& text, char c) {
    const std::size_t p = text.find(c);
    return p == std::string::npos ? text : text.substr(p + 1);
}

std::string BeforeFirst(const std::string& text, char c) {
    const std::size_t p = text.find(c);
    return p == std::string::npos ? text : text.substr(0, p);
}

enum class DroppedFile { Read, Unreadable, NotRegular };

// A dropped name is outside input: only a regular file is opened, so a FIFO or a device can never block the
// reader. data gets the file's header when it was read.
DroppedFile ReadDroppedFile(const std::string& path, std::unique_ptr<DcmData>& data) {
    if (path.empty())
        return DroppedFile::Unreadable;
    struct stat info {};
    const std::string native = winpath::Resolve(path);
    if (::stat(native.c_str(), &info) != 0)
        return DroppedFile::Unreadable;
    if (!S_ISREG(info.st_mode))
        return DroppedFile::NotRegular;
    cFMM file;
    DcmData* read = nullptr;
    const bool loaded = LoadDicomFile(path.c_str(), read, &file, nullptr, nullptr);
    file.Close();
    data.reset(read);
    return loaded ? DroppedFile::Read : DroppedFile::Unreadable;
}

bool Monochrome(const DcmData& data) {
    const PhotometricCode code = data.GetPhotometricCode();
    return code == PHOTOMETRIC_MONOCHROME1 || code == PHOTOMETRIC_MONOCHROME2;
}

// The visible top-level window bearing the title of the key; null when there is none.
HWND VisibleWindowTitled(const char* key) {
    const HWND window = ::FindWindowA(nullptr, gLangFile.GetText(key));
    return window && ::IsWindowVisible(window) ? window : nullptr;
}

// Writes the text into the folder's "paramAddImg" through a temporary file, so a reader never sees half of
// it; false when the folder cannot take it.
bool WriteInFolder(const std::string& folder, const CString& text) {
    return printraster::WriteWholeNative(std::filesystem::path(folder) / CMorvaneCtrl::kAddImageFileName,
                                         static_cast<const char*>(text),
                                         static_cast<std::size_t>(text.GetLength()));
}

} // namespace

bool CMorvaneCtrl::WriteAddImageFile(const CString& text) {
    // The current folder is the program's, on a disc often read-only: the settings folder takes it then.
    const std::string current = printraster::CurrentFolder();
    if (!current.empty() && WriteInFolder(current, text))
        return true;
    if (WriteInFolder(winpath::WindowsFolderNative(), text))
        return true;
    gLogFile.LOG_fn_Write("paramAddImg could not be written");
    MessageBoxA(m_hWnd, gLangFile.GetText("MsgMorvaneCtrl_AddImg_WriteFailed"),
                gLangFile.GetText(kAddImageWindowKey), MB_OK | MB_ICONWARNING);
    return false;
}

bool CMorvaneCtrl::AcceptDroppedImage(DcmData& data, HWND owner, const char* refusalKey,
                                      const char* caption) {
    CDicomImageInfo info;
    info.m_text = data.DumpElts();
    info.m_data = &data;
    info.DoModal();
    if (IsMultiFrame() || !Monochrome(data)) {
        ShowRefusal(owner, refusalKey, caption);
        return false;
    }
    return true;
}

void CMorvaneCtrl::ShowRefusal(HWND owner, const char* textKey, const char* caption) {
    MessageBoxA(owner ? owner : m_hWnd, gLangFile.GetText(textKey), caption, MB_OK);
}

CString CMorvaneCtrl::BuildDragPayload() const {
    // Each field is bounded by its own size; the whole is cut to what the drag's block holds.
    std::string payload = std::string(m_state.m_path) + '|' + m_state.m_sopUid + '|' + m_state.m_seriesUid +
                          '|' + m_state.m_studyUid + '|' + m_state.m_patientName + '|' +
                          std::to_string(m_state.m_index);
    if (payload.size() > static_cast<std::size_t>(kDragPayloadChars))
        payload.resize(kDragPayloadChars);
    return CString(payload.c_str());
}

void CMorvaneCtrl::OnDropText(const char* text, std::size_t length) {
    if (!text)
        return;
    const std::string dropped(text, strnlen(text, length));
    const int index = m_state.m_index;
    const std::string head = HeadOf(dropped, index);
    const bool hasAt = dropped.find('@') != std::string::npos;
    if (m_state.m_printWindowMode) {
        if (hasAt)
            FireLoadImagesForPrint(head.c_str());
        return;
    }
    if (m_state.m_addImageMode) {
        const HWND addition = VisibleWindowTitled(kAddImageWindowKey);
        if (!addition)
            return;
        std::unique_ptr<DcmData> data;
        const DroppedFile read = ReadDroppedFile(AfterFirst(AfterFirst(dropped, '@'), '|'), data);
        if (read == DroppedFile::NotRegular) {
            ShowRefusal(addition, "MsgMorvaneCtrl_Drop_NotAFile", gLangFile.GetText(kAddImageWindowKey));
            return;
        }
        if (read == DroppedFile::Read &&
            !AcceptDroppedImage(*data, addition, "MsgMorvaneCtrl_AddImg_MultiFrame",
                                gLangFile.GetText(kAddImageWindowKey)))
            return;
        data.reset();
        if (WriteAddImageFile(BeforeFirst(head, '|').c_str()))
            FireAddSoustractionImage();
        return;
    }
    if (m_state.m_stitchingMode) {
        const std::size_t bar = dropped.rfind('|');
        std::unique_ptr<DcmData> data;
        const DroppedFile read =
            ReadDroppedFile(bar == std::string::npos ? dropped : dropped.substr(bar + 1), data);
        if (read == DroppedFile::NotRegular) {
            ShowRefusal(m_hWnd, "MsgMorvaneCtrl_Drop_NotAFile", "Stitching");
            return;
        }
        if (read == DroppedFile::Read &&
            !AcceptDroppedImage(*data, m_hWnd, "MsgMorvaneCtrl_Stitching_MultiFrame", "Stitching"))
            return;
        if (hasAt && head.find('|') != std::string::npos)
            FireLoadImagesStitching(BeforeFirst(head, '|').c_str());
        return;
    }
    FireSendEvenDragDropSerie(AfterFirst(dropped, '@').c_str(), static_cast<SHORT>(index));
}

void CMorvaneCtrl::OnAddImageCommand() {
    if (m_dataset && (IsMultiFrame() || !Monochrome(*m_dataset))) {
        ShowRefusal(VisibleWindowTitled(kAddImageWindowKey), "MsgMorvaneCtrl_AddImg_MultiFrame",
                    gLangFile.GetText(kAddImageWindowKey));
        return;
    }
    if (WriteAddImageFile(m_state.m_sopUid))
        FireAddSoustractionImage();
}
