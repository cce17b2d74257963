/*
 * Runs a modal folder chooser built from a template in memory, with an edit for the path and a
 * tree of folders that is filled as items are selected. DialogProc handles tree selection, Cancel
 * and teardown, while the subclass object takes OK and edits of the path. Selecting a folder
 * writes its '/' form into the edit; OK turns that into the drive form, and MakeSurePathExists
 * checks it and offers to create the folder. Only a path that passes ends the dialog with success,
 * and it is then left in m_szPathName.
 */
#include "CPathDialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "UiLanguage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/treeview.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"

namespace {

constexpr const char* kInvalid = "The folder:\n\n%s\n\nis invalid. Please reenter.";
constexpr const char* kNotCreatable = "The folder:\n\n%s\n\ncan not be created. Please double check.";
constexpr const char* kCreate = "The folder:\n\n%s\n\ndoes not exist. Do you want the folder to be created?";
constexpr const char* kDefaultCaption = "Browse for Folder";

// Children of a tree item are listed the first time it is selected.
constexpr LPARAM kChildrenListed = 1;

bool IsDirectory(LPCSTR path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    // The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set, the directory
    // bit included.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HTREEITEM TreeNext(HWND tree, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string TreeText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = {};
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT | TVIF_HANDLE;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = MAX_PATH;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    return text;
}

LPARAM TreeData(HWND tree, HTREEITEM item) {
    TVITEMA tvi{};
    tvi.mask = TVIF_PARAM | TVIF_HANDLE;
    tvi.hItem = item;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    return tvi.lParam;
}

HTREEITEM TreeInsert(HWND tree, HTREEITEM parent, const std::string& text) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    // lParam is passed as zero, which marks the new item as not yet listed for FillChildren.
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.c_str());
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The window that owns the chooser, and is disabled while it runs: a popup cannot be owned by a child.
HWND SafeOwner(CWnd* pParent) {
    CWnd* start = pParent ? pParent : AfxGetMainWnd();
    HWND owner = start ? start->GetSafeHwnd() : nullptr;
    // Climbs from a child window to the first one that is not a child; the depth limit guarantees
    // that the loop ends.
    for (int depth = 0; owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) && depth < 256; ++depth)
        owner = ::GetParent(owner);
    return owner;
}

} // namespace

// The dialog window itself is subclassed, so these commands are handled here before DialogProc
// would see them. IDCANCEL is not in the map and goes on to DialogProc.
BEGIN_MESSAGE_MAP(CPathDialogSub, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_CONTROL(EN_CHANGE, CPathDialog::kEditId, OnChangeEditPath)
END_MESSAGE_MAP()

void CPathDialogSub::OnOK() {
    CPathDialog& dlg = *m_pPathDialog;
    char typed[MAX_PATH] = {};
    ::GetDlgItemTextA(m_hWnd, CPathDialog::kEditId, typed, MAX_PATH);
    // CheckPath accepts drive paths only, so a path typed or shown with a leading '/' is converted
    // first.
    const CString path = CPathDialog::ToWindowsForm(typed);
    int result = CPathDialog::kPathInvalid;
    // The edit text was read into MAX_PATH characters, so only the conversion can make it too
    // long. The strict comparison leaves room for the terminator.
    if (path.GetLength() < MAX_PATH) {
        std::memcpy(dlg.m_szPathName, path.GetString(), static_cast<size_t>(path.GetLength()) + 1);
        result = dlg.MakeSurePathExists(dlg.m_szPathName);
    } else {
        // Longer than a path can be: refused rather than cut to a folder the user never named.
        dlg.Warn(kInvalid, typed, MB_OK | MB_ICONWARNING);
    }
    // Any other result, a declined creation included, keeps the dialog open and returns the focus
    // to the edit. MakeSurePathExists has already shown the message, so none is added here.
    if (result == CPathDialog::kPathOk) {
        dlg.m_bGetSuccess = 1;
        ::EndDialog(m_hWnd, IDOK);
        return;
    }
    ::SetFocus(::GetDlgItem(m_hWnd, CPathDialog::kEditId));
}

// Also runs when OnSelectionChanged sets the edit's text. The buffer holds the text as shown until
// OnOK overwrites it with the drive form. Here OK depends only on the text not being empty; the
// path is checked when OK is pressed.
void CPathDialogSub::OnChangeEditPath() {
    CPathDialog& dlg = *m_pPathDialog;
    ::GetDlgItemTextA(m_hWnd, CPathDialog::kEditId, dlg.m_szPathName, MAX_PATH);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), dlg.m_szPathName[0] != '\0');
}

CPathDialog::CPathDialog(LPCSTR lpszCaption, LPCSTR lpszTitle, LPCSTR lpszInitialPath, CWnd* pParent)
    : m_lpszCaption(lpszCaption), m_lpszTitle(lpszTitle), m_lpszInitialPath(lpszInitialPath),
      m_hOwner(SafeOwner(pParent)) {
    // The handlers of the subclass reach the path buffer and the success flag through this
    // pointer, so it must be set before SubclassWindow sends them messages.
    m_PathDialogSub.m_pPathDialog = this;
}

CPathDialog::~CPathDialog() = default;

INT_PTR CPathDialog::DoModal() {
    using platform::res::DialogItem;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    // The tab order follows the order of this array: edit, tree, OK, Cancel.
    const DialogItem items[] = {
        {"Static", m_lpszTitle ? m_lpszTitle : "", 0xFFFF, kChild | SS_LEFT, 0, 8, 6, 214, 20},
        {"Edit", "", kEditId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 8, 28, 214, 12},
        {"SysTreeView32", "", kTreeId,
         kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0,
         8, 44, 214, 160},
        {"Static", "", kStatusId, WS_CHILD | SS_LEFT, 0, 8, 206, 214, 10},
        {"Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 118, 212, 50, 14},
        {"Button", ByUiLanguage("Annuler", "Cancel", "Cancelar"), IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0,
         172, 212, 50, 14},
    };
    const platform::res::Dialog dialog{0,
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
                                       0,
                                       0,
                                       0,
                                       230,
                                       234,
                                       kDefaultCaption,
                                       "MS Sans Serif",
                                       8,
                                       items};
    // Cleared on each run, so that a cancelled second run does not report the success of the
    // first.
    m_bGetSuccess = 0;
    ::DialogBoxIndirectParamA(AfxGetInstanceHandle(), &dialog, m_hOwner, DialogProc,
                              reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    // The flag decides, not the value given to EndDialog; a dialog that could not be created
    // therefore also returns -1.
    return m_bGetSuccess ? 1 : -1;
}

INT_PTR CALLBACK CPathDialog::DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        ::SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        // The pointer is stored before this call because SelectPath, run inside it, changes the
        // tree's selection, and that notification comes back to this procedure and needs it.
        reinterpret_cast<CPathDialog*>(lParam)->OnInitialized(hDlg);
        return FALSE; // the focus was placed
    }
    auto* self = reinterpret_cast<CPathDialog*>(::GetWindowLongPtrA(hDlg, DWLP_USER));
    // Windows sends some messages before WM_INITDIALOG, when no object is stored yet.
    if (!self)
        return FALSE;
    switch (msg) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kTreeId && header->code == TVN_SELCHANGEDA) {
            self->OnSelectionChanged(hDlg);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        // Escape and the close box arrive here as IDCANCEL too.
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(hDlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Detaches the object from the dying window, so that a later DoModal can subclass a new
        // one.
        self->m_PathDialogSub.UnsubclassWindow();
        self->m_hWnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

void CPathDialog::OnInitialized(HWND hDlg) {
    m_hWnd = hDlg;
    if (m_lpszCaption)
        ::SetWindowTextA(hDlg, m_lpszCaption);
    // Done before SelectPath, so that the text it puts into the edit already reaches
    // OnChangeEditPath.
    m_PathDialogSub.SubclassWindow(hDlg);
    ::ShowWindow(::GetDlgItem(hDlg, kStatusId), SW_HIDE);
    ::SendDlgItemMessageA(hDlg, kEditId, EM_LIMITTEXT, MAX_PATH - 1, 0);

    const HWND tree = ::GetDlgItem(hDlg, kTreeId);
    // SelectPath starts from this single root, and ItemPath gets the leading '/' from its text.
    TreeInsert(tree, TVI_ROOT, "/");
    std::string initial;
    if (m_lpszInitialPath) {
        initial = winpath::Resolve(m_lpszInitialPath);
    } else {
        char current[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, current);
        initial = winpath::Resolve(current);
    }
    SelectPath(hDlg, initial.c_str());
    ::SetFocus(::GetDlgItem(hDlg, kEditId));
}

CString CPathDialog::ItemPath(HWND tree, void* item) const {
    std::vector<std::string> names;
    // Names are collected from the item up to the root, then joined in reverse. The root's text
    // already ends in '/', so "/", "home", "user" gives "/home/user" and not "//home/user".
    for (auto* at = static_cast<HTREEITEM>(item); at; at = TreeNext(tree, at, TVGN_PARENT))
        names.push_back(TreeText(tree, at));
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += *it;
    }
    return CString(path.c_str());
}

void CPathDialog::FillChildren(HWND tree, void* item) {
    auto* parent = static_cast<HTREEITEM>(item);
    if (TreeData(tree, parent) == kChildrenListed)
        return;
    TVITEMA tvi{};
    tvi.mask = TVIF_PARAM | TVIF_HANDLE;
    tvi.hItem = parent;
    // Marked before the folder is read: one that is empty or unreadable is not tried again, and
    // folders made later do not appear under it while this tree lives.
    tvi.lParam = kChildrenListed;
    ::SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));

    std::vector<std::string> folders;
    std::error_code error;
    const std::filesystem::path folder(ItemPath(tree, parent).GetString());
    // The error_code forms keep a failure from throwing out of a window message. On an error the
    // loop stops, and the names found so far are still inserted.
    for (std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // Names that start with '.' are left out. is_directory follows links, so a link to a
        // folder is listed; an entry whose kind cannot be read is skipped without ending the loop.
        if (it->is_directory(kindError) && it->path().filename().string()[0] != '.')
            folders.push_back(it->path().filename().string());
    }
    // The order is by byte value, so "Zoo" comes before "alpha".
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders)
        TreeInsert(tree, parent, name);
}

// Walks the path one name at a time from the root. For "/home/user", pos 1 gives "home" and moves
// pos to 6, then "user" ends at 10, pos becomes 11 and the loop stops.
void CPathDialog::SelectPath(HWND hDlg, const CString& nativePath) {
    const HWND tree = ::GetDlgItem(hDlg, kTreeId);
    HTREEITEM at = TreeNext(tree, nullptr, TVGN_ROOT);
    const std::string path = nativePath.GetString();
    size_t pos = 1;
    while (at && pos < path.size()) {
        // After the last name find returns npos, which min turns into the path's length.
        const size_t end = std::min(path.find('/', pos), path.size());
        const std::string name = path.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty())
            continue;
        // A level must be listed before its children can be searched.
        FillChildren(tree, at);
        HTREEITEM child = TreeNext(tree, at, TVGN_CHILD);
        while (child && TreeText(tree, child) != name)
            child = TreeNext(tree, child, TVGN_NEXT);
        // A folder that is absent, or hidden from the tree, ends the walk. The deepest one found
        // is selected: "/home/.cache/x" stops at "/home".
        if (!child)
            break;
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
        at = child;
    }
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at));
    ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(at));
}

void CPathDialog::OnSelectionChanged(HWND hDlg) {
    const HWND tree = ::GetDlgItem(hDlg, kTreeId);
    const HTREEITEM item = TreeNext(tree, nullptr, TVGN_CARET);
    CString shown;
    if (item) {
        FillChildren(tree, item);
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        shown = ItemPath(tree, item);
    }
    const CString windowsForm = ToWindowsForm(shown);
    // A folder whose converted path has no drive letter would fail CheckPath, so the edit is
    // emptied and OK disabled. Otherwise the edit keeps the '/' form, and OnOK converts it again.
    const bool isDrivePath = windowsForm.GetLength() >= 2 && windowsForm[1] == ':';
    if (!isDrivePath)
        shown.Empty();
    ::SetDlgItemTextA(hDlg, kEditId, shown);
    ::EnableWindow(::GetDlgItem(hDlg, IDOK), isDrivePath);
}

CString CPathDialog::ToWindowsForm(const CString& typed) {
    if (typed.GetLength() > 0 && typed[0] == '/')
        return CString(winpath::FromNative(typed.GetString()).c_str());
    return typed;
}

CString CPathDialog::ToShownForm(const CString& path) {
    // Only a full drive path is converted for display; other text, such as a mistyped path, is
    // shown as it stands.
    if (path.GetLength() >= 3 && path[1] == ':' && path[2] == '\\')
        return CString(winpath::ToNativeLexical(path.GetString()).c_str());
    return path;
}

int CPathDialog::Warn(const char* format, LPCSTR lpPath, UINT type) {
    CString text;
    text.Format(format, ToShownForm(lpPath ? lpPath : "").GetString());
    return ::MessageBoxA(m_hWnd, text, m_lpszCaption ? m_lpszCaption : kDefaultCaption, type);
}

int CPathDialog::MakeSurePathExists(LPCSTR lpPath) {
    // The first pass checks the form of the path and touches nothing on disk, so the user is never
    // asked to create a folder whose path is malformed.
    int result = CheckPath(lpPath, FALSE);
    if (result != kPathOk) {
        Warn(result == kPathInvalid ? kInvalid : kNotCreatable, lpPath, MB_OK | MB_ICONWARNING);
        return result;
    }
    if (IsDirectory(lpPath))
        return kPathOk;
    if (Warn(kCreate, lpPath, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return kPathDeclined;
    // The second pass creates every missing folder along the path. A missing drive passes the
    // first check, since "Z:\" is well formed, and is reported as not creatable here.
    result = CheckPath(lpPath, TRUE);
    if (result != kPathOk)
        Warn(result == kPathInvalid ? kInvalid : kNotCreatable, lpPath, MB_OK | MB_ICONWARNING);
    return result;
}

BOOL CPathDialog::IsValidName(const char* name, size_t length) {
    if (!name || length == 0)
        return FALSE;
    // Refusing a dot at either end also excludes "." and "..", so a path cannot step upwards.
    const auto isEdge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (isEdge(name[0]) || isEdge(name[length - 1]))
        return FALSE;
    for (size_t i = 0; i < length; ++i)
        if (std::strchr("\"*/:<>?\\|", name[i]) && name[i] != '\0')
            return FALSE;
    return TRUE;
}

int CPathDialog::CheckPath(LPCSTR lpPath, BOOL bCreate) {
    if (!lpPath)
        return kPathInvalid;
    const size_t length = std::strlen(lpPath);
    if (length < 3)
        return kPathInvalid;
    const char drive = lpPath[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) || lpPath[1] != ':' ||
        lpPath[2] != '\\')
        return kPathInvalid;
    // A drive root cannot be created, so with bCreate it must already exist.
    if (length == 3)
        return bCreate && !IsDirectory(lpPath) ? kPathNotCreatable : kPathOk;
    // For "C:\a\b" the names are "a" (3 to 4) and "b" (5 to 6), and the end at 6, the length,
    // finishes the check. A doubled separator gives an empty name, which IsValidName refuses.
    size_t pos = 3;
    for (;;) {
        const char* slash = std::strchr(lpPath + pos, '\\');
        const size_t end = slash ? static_cast<size_t>(slash - lpPath) : length;
        if (!IsValidName(lpPath + pos, end - pos))
            return kPathInvalid;
        if (bCreate) {
            const std::string upTo(lpPath, end);
            ::CreateDirectoryA(upTo.c_str(), nullptr); // an existing folder is left as it is
            // The folder is tested instead of the call's result, because CreateDirectoryA also
            // fails when it already exists. Parents made before a failure stay on disk.
            if (!IsDirectory(upTo.c_str()))
                return kPathNotCreatable;
        }
        if (end == length)
            return kPathOk;
        pos = end + 1;
        if (pos == length)
            return kPathInvalid; // a trailing separator
    }
}
