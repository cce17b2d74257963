/*
 * Exports a multi-frame source to an AVI file from a dialog, and keeps the process's export worker
 * in a mutex-guarded slot. OnInitDialog opens the source, fills the fields with its frame size,
 * lists the installed compressors and restores the stored choice. Choosing a compressor opens it,
 * and the dialog shares that one handle with its writer, so CloseCompressor clears both. OnOK
 * checks the size and the compressor first, then generates synchronously on the dialog's thread,
 * pumping messages from the progress callback, and stores the settings only after a success.
 */
#include "tools/CAVIGenDlg.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/CMyRegKey.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/OutputFailureText.h"
#include "pixels/ModuleLanguage.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"
#include "tools/ToolsResources.h"
#include "tools/VideoGeneration.h"

namespace {

constinit VideoExportSlot gSlot;
// A count rather than a flag: with generations in two dialogs, the first to end takes it from 2 to
// 1 and IsGenerating still answers true.
std::atomic<int> gGenerating{0};

using platform::res::Dialog;
using platform::res::DialogItem;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 0x1B, green 0x60 and blue 0xC7: a blue, not
// the brown it looks like when read as RGB.
constexpr COLORREF kTextColour = 0xC7601B;
constexpr COLORREF kButtonFace = 0xD2BEAA;
// The slider works in hundredths of the compressor's scale, which runs to 10000: positions are
// divided by 100 on the way in and multiplied by 100 on the way out.
constexpr int kSliderMax = 100;

// Texts are put in from the language file when the dialog starts; the template holds the keys' French.
constexpr DialogItem kItems[] = {
    {"Static", "Compresseur vid\xE9o :", CAVIGenDlg::IDC_CODEC_LABEL, kChild | SS_LEFT, 0, 7, 7, 200, 8},
    {"ComboBox", "", CAVIGenDlg::IDC_CODEC, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 17,
     224, 100},
    {"Static", "Qualit\xE9 :", CAVIGenDlg::IDC_QUALITY_LABEL, kChild | SS_LEFT, 0, 7, 37, 40, 8},
    {"msctls_trackbar32", "", CAVIGenDlg::IDC_QUALITY, kChild | WS_TABSTOP | TBS_HORZ, 0, 48, 34, 150, 14},
    {"Static", "0 ", CAVIGenDlg::IDC_QUALITY_VALUE, kChild | SS_LEFT, 0, 204, 37, 25, 8},
    {"Static", "Largeur :", CAVIGenDlg::IDC_WIDTH_LABEL, kChild | SS_LEFT, 0, 7, 56, 40, 8},
    {"Edit", "", CAVIGenDlg::IDC_WIDTH, kEdit, 0, 48, 54, 40, 12},
    {"Static", "", CAVIGenDlg::IDC_IMAGE_WIDTH, kChild | SS_LEFT, 0, 94, 56, 50, 8},
    {"Static", "Hauteur :", CAVIGenDlg::IDC_HEIGHT_LABEL, kChild | SS_LEFT, 0, 7, 72, 40, 8},
    {"Edit", "", CAVIGenDlg::IDC_HEIGHT, kEdit, 0, 48, 70, 40, 12},
    {"Static", "", CAVIGenDlg::IDC_IMAGE_HEIGHT, kChild | SS_LEFT, 0, 94, 72, 50, 8},
    {"Static", "Formats support\xE9s :", CAVIGenDlg::IDC_FORMATS_LABEL, kChild | SS_LEFT, 0, 7, 90, 200, 8},
    {"ListBox", "", CAVIGenDlg::IDC_FORMATS, kChild | WS_BORDER | WS_VSCROLL, 0, 7, 100, 224, 48},
    {"msctls_progress32", "", CAVIGenDlg::IDC_PROGRESS, kChild, 0, 7, 154, 224, 10},
    {"Button", "&G\xE9n\xE9rer", IDOK, kPush | BS_DEFPUSHBUTTON, 0, 7, 170, 53, 14},
    {"Button", "&Configurer...", CAVIGenDlg::IDC_CONFIGURE, kPush, 0, 64, 170, 53, 14},
    {"Button", "&\xC0 propos", CAVIGenDlg::IDC_ABOUT, kPush, 0, 121, 170, 53, 14},
    {"Button", "&Fermer", CAVIGenDlg::IDC_CLOSE, kPush, 0, 178, 170, 53, 14},
};

constexpr Dialog kDialogs[] = {
    {CAVIGenDlg::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER, 0, 0, 0,
     238, 190, "Vid\xE9o", "MS Shell Dlg", 8, kItems},
};

const platform::res::ModuleResources kResources{"video export", {}, {}, {}, kDialogs, {}, {}};

HINSTANCE VideoDialogModule() {
    static const HINSTANCE module = platform::RegisterResourceModule(&kResources);
    return module;
}

// The dialog's texts by control (0: the caption), looked up in the language file.
struct TextKey {
    int id;
    const char* key;
};
constexpr TextKey kTextKeys[] = {
    {0, "MsgZT_AVIGenDlg_caption"},
    {IDOK, "MsgZT_AVIGenDlg_generate"},
    {CAVIGenDlg::IDC_CLOSE, "MsgZT_AVIGenDlg_close"},
    {CAVIGenDlg::IDC_CONFIGURE, "MsgZT_AVIGenDlg_configure"},
    {CAVIGenDlg::IDC_ABOUT, "MsgZT_AVIGenDlg_about"},
    {CAVIGenDlg::IDC_QUALITY_LABEL, "MsgZT_AVIGenDlg_quality"},
    {CAVIGenDlg::IDC_CODEC_LABEL, "MsgZT_AVIGenDlg_compressor"},
    {CAVIGenDlg::IDC_WIDTH_LABEL, "MsgZT_AVIGenDlg_width"},
    {CAVIGenDlg::IDC_HEIGHT_LABEL, "MsgZT_AVIGenDlg_height"},
    {CAVIGenDlg::IDC_FORMATS_LABEL, "MsgZT_AVIGenDlg_formats"},
};

// OnInitDialog reads and OnOK writes under this same path. Changing any part of it leaves the
// settings already stored under the old path unread.
std::string VideoOptionsKey() {
    return std::string(kProductRegKey) + "\\" + "Générale"_cp1252 + "\\" + "Vidéo Options"_cp1252;
}
const char* const kCodecValue = "Vidéo Codec"_cp1252;
const char* const kVideoQualityValue = "Qualité"_cp1252;

// Walks the installed video compressors, each opened for compression: `take` returns true to keep the
// handle, which ends the walk; the others are closed again.
void WalkCompressors(const std::function<bool(HIC, const ICINFO&)>& take) {
    ICINFO info{};
    // ICInfo answers FALSE for an index past the last compressor, which ends the walk.
    for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) {
        HIC hic = ICOpen(info.fccType, info.fccHandler, ICMODE_COMPRESS);
        // A compressor that does not open for compression is passed over; the index still moves on
        // to the next one.
        if (!hic)
            continue;
        // ICInfo leaves the description empty; only the opened compressor gives it, and the
        // callers list and compare by that text.
        ICINFO details{};
        ICGetInfo(hic, &details, sizeof details);
        if (take(hic, details))
            return;
        ICClose(hic);
    }
}

// Rounds towards zero to a multiple of 4: 639 gives 636 and 3 gives 0. The -1 of an empty field
// also gives 0, since -1 % 4 is -1, so OnOK refuses both with one test.
int ReduceToFour(int value) {
    return value - value % 4;
}

} // namespace

CVideoExportThread::CVideoExportThread() = default;

CVideoExportThread::~CVideoExportThread() = default;

void VideoExportSlot::Start(std::unique_ptr<CVideoExportThread> worker) {
    std::unique_ptr<CVideoExportThread> previous;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The new worker is in the slot before the previous one is destroyed, so IsRunning stays
        // TRUE while the previous one ends.
        previous = std::exchange(m_worker, std::move(worker));
    }
    // Ended outside the lock: a worker's end may wait for its thread, which may look at the slot.
}

// The worker is moved out under the lock and destroyed on return, after the guard is gone. Of two
// callers racing here one takes the worker and gets TRUE; the other finds the slot empty and gets
// FALSE.
BOOL VideoExportSlot::EndVideoExport() {
    std::unique_ptr<CVideoExportThread> worker;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        worker = std::move(m_worker);
    }
    return worker ? TRUE : FALSE;
}

// The answer holds only for the moment of the call: another thread may fill or empty the slot as
// soon as the lock is released.
BOOL VideoExportSlot::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_worker ? TRUE : FALSE;
}

VideoExportSlot& gVideoExportThread() {
    return gSlot;
}

// WM_CLOSE goes to a handler that does nothing, so the caption's close box leaves the dialog open.
// EN_CHANGE also comes for texts set by code, not only for typing, which is why the two size
// handlers test m_coupling.
BEGIN_MESSAGE_MAP(CAVIGenDlg, CDialog)
ON_WM_CLOSE()
ON_WM_HSCROLL()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(CAVIGenDlg::IDC_CLOSE, OnFermer)
ON_BN_CLICKED(CAVIGenDlg::IDC_CONFIGURE, OnConfigure)
ON_BN_CLICKED(CAVIGenDlg::IDC_ABOUT, OnAbout)
ON_CONTROL(CBN_SELCHANGE, CAVIGenDlg::IDC_CODEC, OnSelchangeCodec)
ON_CONTROL(EN_CHANGE, CAVIGenDlg::IDC_WIDTH, OnChangeWidth)
ON_CONTROL(EN_CHANGE, CAVIGenDlg::IDC_HEIGHT, OnChangeHeight)
END_MESSAGE_MAP()

CAVIGenDlg::CAVIGenDlg(CWnd* parent) : CDialog(MAKEINTRESOURCE(IDD), parent, VideoDialogModule()) {}

// May follow OnFermer or OnOK, which have released some of this already: Release and
// CloseCompressor null each handle they free, so a second call frees nothing twice.
CAVIGenDlg::~CAVIGenDlg() {
    m_writer.Release();
    CloseCompressor();
    m_loader.Close();
}

bool CAVIGenDlg::IsGenerating() {
    return gGenerating.load() > 0;
}

BOOL CAVIGenDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The brush keeps its own copy of the picture.
    CBitmap pattern;
    // Without the picture the brush keeps no handle, and OnCtlColor then falls back to the default
    // colours.
    if (pattern.Attach(::LoadBitmapA(ToolsDialogModule(), MAKEINTRESOURCE(kDialogPatternPicture))))
        m_brush.CreatePatternBrush(&pattern);
    const int buttons[4] = {IDOK, IDC_CLOSE, IDC_CONFIGURE, IDC_ABOUT};
    for (int i = 0; i < 4; ++i) {
        if (m_buttons[i].SubclassDlgItem(buttons[i], this)) {
            // The button type is a value in the low bits, not a separate flag, so the old type is
            // masked out before BS_OWNERDRAW goes in. The control must be subclassed by then, as
            // ModifyStyle acts on the attached window.
            m_buttons[i].ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
            m_buttons[i].SetColors(RGB(0, 0, 0), kButtonFace, kButtonFace);
        }
    }
    m_widthEdit.SubclassDlgItem(IDC_WIDTH, this);
    m_heightEdit.SubclassDlgItem(IDC_HEIGHT, this);
    for (const TextKey& t : kTextKeys) {
        const CString& text = gLangFile.GetText(t.key);
        if (t.id == 0)
            SetWindowText(text);
        else
            SetDlgItemText(t.id, text);
    }
    // One step stands for one frame: OnOK sets the range to the frame count and its callback sends
    // one PBM_STEPIT per call.
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETSTEP, 1, 0);
    GetDlgItem(IDC_PROGRESS)->ShowWindow(SW_HIDE);

    // The dialog still comes up when the source cannot be read, but no compressor is listed or
    // opened, and m_columns and m_rows stay 0, which also keeps the two size fields from computing
    // each other.
    if (!m_loader.OpenFile(m_sourcePath, nullptr, nullptr)) {
        m_loader.Close();
        CString line;
        line.Format("Erreur lors de la lecture du fichier %s", m_sourcePath.GetString());
        gLogFile.LOG_fn_Write(line);
        return TRUE;
    }
    const DcmData* data = m_loader.GetDataset();
    m_columns = data->m_columns;
    m_rows = data->m_rows;
    char text[32];
    // SetDlgItemText delivers EN_CHANGE before it returns. The flag keeps the first text of each
    // field from recomputing the other one.
    m_coupling = true;
    std::snprintf(text, sizeof text, "%d", m_columns);
    SetDlgItemText(IDC_WIDTH, text);
    std::snprintf(text, sizeof text, "%d", m_rows);
    SetDlgItemText(IDC_HEIGHT, text);
    m_coupling = false;
    std::snprintf(text, sizeof text, "(%d)", m_columns);
    SetDlgItemText(IDC_IMAGE_WIDTH, text);
    std::snprintf(text, sizeof text, "(%d)", m_rows);
    SetDlgItemText(IDC_IMAGE_HEIGHT, text);
    SendDlgItemMessage(IDC_QUALITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSliderMax));

    CMyRegKey key;
    const std::string options = VideoOptionsKey();
    std::unique_ptr<char[]> codec = key.ReadValue(HKEY_LOCAL_MACHINE, options.c_str(), kCodecValue);
    std::unique_ptr<char[]> quality = key.ReadValue(HKEY_LOCAL_MACHINE, options.c_str(), kVideoQualityValue);
    // If either value is missing, both are created empty. What was read above is still used below,
    // so a codec found without a quality is selected with quality 0.
    if (!codec || !quality) {
        key.SetStringValue(HKEY_LOCAL_MACHINE, options.c_str(), kCodecValue, "");
        key.SetStringValue(HKEY_LOCAL_MACHINE, options.c_str(), kVideoQualityValue, "");
    }
    // Must come before the stored codec is looked up: it fills the list that is searched, and
    // selects the first entry, which stays when the stored one is no longer installed.
    FillCompressors();
    if (codec && *codec.get()) {
        const LRESULT found = SendDlgItemMessage(IDC_CODEC, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(codec.get()));
        if (found != CB_ERR) {
            SendDlgItemMessage(IDC_CODEC, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
            // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called by hand. It also sets
            // the compressor's default quality, so the stored quality has to be applied after it.
            OnSelchangeCodec();
            const int stored = quality ? std::atoi(quality.get()) : 0;
            SendDlgItemMessage(IDC_QUALITY, TBM_SETPOS, TRUE, stored);
            ShowQuality(stored);
        }
    }
    return TRUE;
}

void CAVIGenDlg::FillCompressors() {
    // Returning false has each handle closed again; only the descriptions stay, as the entries of
    // the list.
    WalkCompressors([this](HIC, const ICINFO& details) {
        SendDlgItemMessage(IDC_CODEC, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(details.szDescription));
        return false;
    });
    SendDlgItemMessage(IDC_CODEC, CB_SETCURSEL, 0, 0);
    OnSelchangeCodec();
}

// The writer holds the same handle without owning it, so its copy is cleared too; otherwise it
// would go on using a closed compressor.
void CAVIGenDlg::CloseCompressor() {
    if (m_compressor)
        ICClose(m_compressor);
    m_compressor = nullptr;
    m_writer.SetCompressor(nullptr);
}

void CAVIGenDlg::OnSelchangeCodec() {
    const LRESULT selected = SendDlgItemMessage(IDC_CODEC, CB_GETCURSEL, 0, 0);
    char description[sizeof m_compressorInfo.szDescription] = {};
    // The text needs room for its terminating null, so a length equal to the buffer's size is
    // already too long. An empty list gives CB_ERR and leaves the current compressor as it was.
    if (selected == CB_ERR || SendDlgItemMessage(IDC_CODEC, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected),
                                                 0) >= static_cast<LRESULT>(sizeof description))
        return;
    SendDlgItemMessage(IDC_CODEC, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                       reinterpret_cast<LPARAM>(description));
    // The list holds only texts, so the choice is found again by description; where two
    // compressors share one, the first in the walk is taken. The previous compressor is closed
    // only once the new one has been found, so a failed search keeps it.
    WalkCompressors([&](HIC hic, const ICINFO& details) {
        if (std::strcmp(details.szDescription, description) != 0)
            return false;
        CloseCompressor();
        m_compressor = hic;
        m_compressorInfo = details;
        m_writer.SetCompressor(hic);
        return true;
    });
    if (!m_compressor)
        return;
    GetDlgItem(IDC_CONFIGURE)->EnableWindow(ICQueryConfigure(m_compressor) == ICERR_OK);
    const BOOL quality = (m_compressorInfo.dwFlags & VIDCF_QUALITY) != 0;
    for (int id : {IDC_QUALITY_LABEL, IDC_QUALITY, IDC_QUALITY_VALUE})
        GetDlgItem(id)->EnableWindow(quality);
    if (quality) {
        // A default of 7500 puts the slider at 75; OnOK turns 75 back into 7500.
        const int position = static_cast<int>(ICGetDefaultQuality(m_compressor) / 100);
        SendDlgItemMessage(IDC_QUALITY, TBM_SETPOS, TRUE, position);
        ShowQuality(position);
    }
    DescribeFormats();
}

void CAVIGenDlg::DescribeFormats() {
    SendDlgItemMessage(IDC_FORMATS, LB_RESETCONTENT, 0, 0);
    HIC hic = m_compressor;
    // With no output format given, the query asks whether the compressor can take this input at
    // all, whatever it would produce.
    const std::vector<std::string> lines = DescribeSupportedFormats([hic](const BITMAPINFOHEADER& format) {
        return ICCompressQuery(hic, reinterpret_cast<const BITMAPINFO*>(&format), nullptr) == ICERR_OK;
    }, gModuleLanguage.load());
    for (const std::string& line : lines)
        SendDlgItemMessage(IDC_FORMATS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void CAVIGenDlg::ShowQuality(int position) {
    char text[16];
    std::snprintf(text, sizeof text, "%d ", position);
    SetDlgItemText(IDC_QUALITY_VALUE, text);
}

void CAVIGenDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    // The position is asked of the slider because nPos carries it only for thumb moves, not for
    // arrow keys or page clicks.
    ShowQuality(static_cast<int>(SendDlgItemMessage(IDC_QUALITY, TBM_GETPOS, 0, 0)));
}

void CAVIGenDlg::OnConfigure() {
    if (m_compressor)
        ICConfigure(m_compressor, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

void CAVIGenDlg::OnAbout() {
    if (m_compressor)
        ICAbout(m_compressor, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

// Gives -1 for an empty field, and 0 for a text that starts with no digit.
int CAVIGenDlg::FieldValue(int id) const {
    char text[32] = {};
    GetDlgItemText(id, text, sizeof text);
    // Digits only reach the fields by typing; a pasted text is read up to its first other character.
    long value = 0;
    // The bound is tested before each digit, so the largest result is 100000 * 10 + 9 = 1000009,
    // which fits an int however long the text is.
    for (const char* p = text; *p >= '0' && *p <= '9' && value <= 100000; ++p)
        value = value * 10 + (*p - '0');
    return text[0] == '\0' ? -1 : static_cast<int>(value);
}

// Writes the computed field under m_coupling, so that its own EN_CHANGE does not compute back and
// overwrite what is being typed in the other one.
void CAVIGenDlg::SetCoupled(int id, int value, bool empty) {
    char text[32] = "";
    if (!empty)
        std::snprintf(text, sizeof text, "%d", value);
    m_coupling = true;
    SetDlgItemText(id, text);
    m_coupling = false;
    // Setting the text puts the caret at the start; it is moved behind the last digit so typing
    // can go on there.
    const int end = static_cast<int>(std::strlen(text));
    SendDlgItemMessage(id, EM_SETSEL, end, end);
}

void CAVIGenDlg::OnChangeWidth() {
    if (m_coupling || m_columns <= 0)
        return;
    const int width = FieldValue(IDC_WIDTH);
    // Keeps the image's proportions, rounding down: for a 640 x 480 image, a width of 321 gives a
    // height of 240. The product is taken in 64 bits since 1000009 times a few thousand rows
    // passes the range of an int. An emptied width empties the height.
    SetCoupled(IDC_HEIGHT, static_cast<int>(int64_t{width} * m_rows / m_columns), width < 0);
}

void CAVIGenDlg::OnChangeHeight() {
    if (m_coupling || m_rows <= 0)
        return;
    const int height = FieldValue(IDC_HEIGHT);
    SetCoupled(IDC_WIDTH, static_cast<int>(int64_t{height} * m_columns / m_rows), height < 0);
}

void CAVIGenDlg::ShowInformation(const char* key) {
    MessageBoxA(m_hWnd, gLangFile.GetText(key), kMessageCaption, MB_OK | MB_ICONINFORMATION);
}

void CAVIGenDlg::ShowFailure() {
    // A file the target refused is named, with the cause; a failure of the source or the compressor is not
    // the file's.
    const winfile::OutputFailure& failure = m_writer.GetFailure();
    if (failure.fault == winfile::OutputFault::None) {
        ShowInformation("MsgZT_AVIGenDlg_EchecOperation");
        return;
    }
    const std::string text = OutputFailureText("MsgZT_AVIGenDlg_EchecOperation", failure);
    MessageBoxA(m_hWnd, text.c_str(), kMessageCaption, MB_OK | MB_ICONINFORMATION);
}

void CAVIGenDlg::DisableDuringGeneration() {
    // Another compressor chosen, or this one configured, meanwhile would close or change the compressor the
    // frames are being written with. The size and quality were read before the first frame.
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDC_CLOSE), static_cast<int>(IDC_CODEC),
                   static_cast<int>(IDC_CONFIGURE)})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
}

void CAVIGenDlg::OnOK() {
    // A size under 4 would make frames of no pixel: refused as an empty one.
    const int width = ReduceToFour(FieldValue(IDC_WIDTH));
    const int height = ReduceToFour(FieldValue(IDC_HEIGHT));
    if (width <= 0 || height <= 0 || !m_loader.GetDataset()) {
        ShowInformation("MsgZT_AVIGenDlg_fieldsNotNull");
        return;
    }
    if (!m_compressor) {
        ShowInformation("MsgZT_AVIGenDlg_EchecOperation");
        return;
    }
    const BITMAPINFOHEADER format = VideoInputFormat(width, height);
    if (ICCompressQuery(m_compressor, reinterpret_cast<const BITMAPINFO*>(&format), nullptr) != ICERR_OK) {
        // Beyond what the compressor takes: the person may choose another size or compressor.
        ShowInformation("MsgZT_AVIGenDlg_sizeRefused");
        return;
    }
    // Nothing enables these controls again: from here on, each way out of OnOK ends the dialog.
    DisableDuringGeneration();
    CWnd* progress = GetDlgItem(IDC_PROGRESS);
    progress->ShowWindow(SW_SHOW);
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE32, 0, m_loader.GetFrameCount());

    m_writer.SetFileName(VideoFileName(m_outputPath));
    m_writer.SetFrameRate(VideoFrameRate(*m_loader.GetDataset()));
    const bool quality = (m_compressorInfo.dwFlags & VIDCF_QUALITY) != 0;
    // Read before the first frame because the slider stays enabled while messages are pumped; the
    // value used for the frames is then also the one stored afterwards.
    const int position = static_cast<int>(SendDlgItemMessage(IDC_QUALITY, TBM_GETPOS, 0, 0));
    VideoGeneration settings;
    settings.width = width;
    settings.height = height;
    settings.quality = quality ? static_cast<DWORD>(position) * 100 : 0;
    settings.progress = [this](int) {
        SendDlgItemMessage(IDC_PROGRESS, PBM_STEPIT, 0, 0);
        // The bar is drawn as it moves; the inputs that could change the generation are disabled meanwhile.
        MSG msg;
        // A null window takes the messages of all windows of this thread, so other handlers may
        // run between two frames.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return true;
    };
    ++gGenerating;
    const bool done = GenerateVideo(m_loader, m_writer, settings);
    --gGenerating;
    m_loader.Close();
    if (!done) {
        ShowFailure();
        CloseCompressor();
        EndDialog(IDCANCEL);
        return;
    }
    ShowInformation("MsgZT_AVIGenDlg_WithSucces");
    // Reached only after a success, so a compressor that failed is not offered as the choice of
    // the next dialog. The description is stored because OnInitDialog searches the list by it, and
    // the quality as the slider position, not multiplied by 100.
    CMyRegKey key;
    const std::string options = VideoOptionsKey();
    key.SetStringValue(HKEY_LOCAL_MACHINE, options.c_str(), kCodecValue, m_compressorInfo.szDescription);
    char text[16];
    std::snprintf(text, sizeof text, "%d", position);
    key.SetStringValue(HKEY_LOCAL_MACHINE, options.c_str(), kVideoQualityValue, text);
    CloseCompressor();
    EndDialog(IDOK);
}

void CAVIGenDlg::OnFermer() {
    m_writer.Release();
    m_writer.FreeOutputFormat();
    CloseCompressor();
    EndDialog(IDCANCEL);
}

HBRUSH CAVIGenDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Edit and list boxes keep their default background, so their text does not stand on the
    // pattern.
    if (!m_brush.GetSafeHandle() || nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kTextColour);
    // The system paints with this brush after the handler has returned and does not delete it, so
    // it has to be a member that lives as long as the dialog.
    return m_brush;
}
