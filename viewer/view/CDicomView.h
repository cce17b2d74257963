#pragma once
// The host window of one viewport's display control. It remembers what the viewport shows (path, dataset,
// tree item) and calls the control through the generated wrapper.
#include "control/CMorvane_Wrapper.h"
#include "platform/com/comptr.h"
#include "platform/com/event_sink.h"
#include "platform/ui/treeview.h"
#include "viewer/view/ViewportNotice.h"

class DcmData;

class CDicomView : public CMorvane_Wrapper {
    DECLARE_DYNCREATE(CDicomView)

public:
    static constexpr int kPathChars = 1024;
    // The id every viewport's control has in the image view.
    static constexpr UINT kControlId = 5000;

    CDicomView();
    ~CDicomView() override;

    // Sets the created flag and creates the control (class name ignored: the display control's class).
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    // Shows a dataset the series cache owns (borrowed: never deleted here).
    void ShowDataset(DcmData* dataset, int fileIndex, const char* path, HTREEITEM item);
    // A file of a non-DICOM series, which the control reads itself.
    void ShowFile(const char* patientName, const char* studyUid, const char* path, int fileIndex,
                  HTREEITEM item);
    // The viewport stands for a file that cannot be shown (fault: an ImageFault): no image, and a notice in
    // the interface's language saying why, with the file's name.
    void ShowUnshownFile(int fileIndex, const char* path, HTREEITEM item, int fault);
    // No image, and the notice that the series holds none, above its label.
    void ShowSeriesWithoutImage(const char* label);
    // A notice's text from the language table: its \n markers made line breaks, without the "%s" where the
    // name goes.
    static std::string NoticeText(const char* key);
    // The program file that keeps the display control from being made (native form): its module, or the
    // program's manifest that should name it.
    static std::string ControlFileAtFault();
    // The notice of a file not shown, empty while the viewport shows an image or nothing.
    const std::string& GetNoticeText() const { return m_notice.GetText(); }
    // The notice laid out again after the viewport moved or changed size.
    void PlaceNotice() { m_notice.Place(); }
    // Empties the viewport; the dataset is forgotten, not deleted.
    void ClearImage();
    // Destroys the control window and its event connection.
    void DestroyControl();

    // Takes over the reference of the event sink connected to the control, so the connection ends with it.
    void SetEventSink(CEventSink* sink) { m_sink.Attach(sink); }

    char m_szPath[kPathChars] = {};
    DcmData* m_pDataset =
        nullptr; // borrowed; owned by the series cache or, pinned, by the control's viewport
    HTREEITEM m_hTreeItem = nullptr;
    int m_bCreated = 0;

private:
    // A dataset of the series cache that this viewport no longer shows, and no other viewport shows, gives
    // back its display buffers: a paged series keeps its frames cached, not a windowed picture of every slice
    // it ever showed (a quarter of a 16-bit slice's frame). They are windowed anew when it is shown again.
    void ReleaseDisplayBuffers(DcmData* previous);

    CComPtr<CEventSink> m_sink;
    CViewportNotice m_notice;
};
