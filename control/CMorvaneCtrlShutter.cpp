// Display shutters drawn by the user: the selected object of the annotation layer written into the image's
// file (and the full-size file of a ".std" companion) as a shutter, or the shutter taken out of them; the
// image is then read again from its file, so what is shown is what the file holds. The files are replaced
// whole or left as they were; a failure is said to the user, who otherwise sees nothing happen.
#include <cctype>
#include <string>
#include <vector>

#include "control/CMorvaneCtrl.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "platform/ui/resources.h"

namespace {

constexpr char kCaptionKey[] = "MsgMorvaneCtrl_KX_Morvane";
constexpr char kNotSavedKey[] = "MsgMorvaneCtrl_shutter_notsaved";
constexpr char kNotRemovedKey[] = "MsgMorvaneCtrl_shutter_notremoved";
constexpr char kCompanionSuffix[] = ".std";

// The wait cursor while the files are rewritten and the image read again.
class WaitCursor {
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// The full-size file a companion was read for: its path less ".std".
std::string FullSizePath(const std::string& path) {
    const std::size_t n = sizeof kCompanionSuffix - 1;
    if (path.size() <= n)
        return path;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != kCompanionSuffix[i])
            return path;
    return path.substr(0, path.size() - n);
}

} // namespace

void CMorvaneCtrl::OnApplyShutter() {
    CDrawManager* layer = m_engine->GetLayer();
    CDrawObj* object = layer ? layer->GetSelected() : nullptr;
    if (!m_state.m_imageLoaded || !m_dataset || !object || !layer->Contains(object))
        return;
    const KindShutter shutter = ShutterOf(object->m_nKind, object->IsCircle() != FALSE);
    const bool rectangle = shutter == KindShutter::Rectangular;
    const bool circle = shutter == KindShutter::Circular;
    const bool polygon = shutter == KindShutter::Polygonal;
    // A rectangle is read through the object's dataset; without one there is no rectangle to write.
    if ((!rectangle && !circle && !polygon) || (rectangle && !object->m_pDataset))
        return;
    WaitCursor wait;
    StopDisplayThread();
    m_loader.CloseFile();
    const char* orientation = m_engine->GetDib().GetOrientation();
    bool saved = false;
    if (rectangle) {
        CRect r(0, 0, 0, 0);
        object->GetShutterRect(r);
        saved =
            m_dataset->SaveValuesOfRectangularShutterInFile({r.left, r.top, r.right, r.bottom}, orientation);
        if (!saved)
            gLogFile.LOG_fn_Write("Impossible d'ajouter le shutter (RECTANGULAR)");
    } else if (circle) {
        int radius = 0, x = 0, y = 0;
        object->GetCircle(radius, x, y);
        saved = m_dataset->SaveValuesOfCircularShutterInFile(radius, x, y, orientation);
        if (!saved)
            gLogFile.LOG_fn_Write("Impossible d'ajouter le shutter (CIRCULAR)");
    } else {
        const int count = object->m_pPoints ? object->m_nPoints : 0;
        std::vector<ImagePoint> points;
        points.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            points.push_back({object->m_pPoints[i].x, object->m_pPoints[i].y});
        saved = m_dataset->SaveValuesOfPolygonalShutterInFile(count, points.data(), orientation);
        if (!saved)
            gLogFile.LOG_fn_Write("Impossible d'ajouter le shutter (POLYGONAL)");
    }
    m_engine->DeleteSelectedObject();
    RebuildFromFile();
    if (!saved)
        TellShutterFailure(kNotSavedKey);
}

void CMorvaneCtrl::OnRemoveShutter() {
    if (!m_state.m_imageLoaded || !m_dataset)
        return;
    WaitCursor wait;
    StopDisplayThread();
    m_loader.CloseFile();
    const bool removed = m_dataset->DisableShutting();
    if (!removed)
        gLogFile.LOG_fn_Write("Impossible d'annuler Shutting");
    RebuildFromFile();
    if (!removed)
        TellShutterFailure(kNotRemovedKey);
}

SHORT CMorvaneCtrl::RebuildFromFile() {
    // The dataset in memory holds the change even when the files could not take it: the image is read
    // again from the file, never shown from memory.
    const bool companion = m_dataset && m_dataset->m_reducedCompanion;
    const std::string shown = m_state.m_path;
    // A companion is read again as one, through its full-size file's name, so that a later shutter still
    // goes into both files.
    const std::string path = companion ? FullSizePath(shown) : shown;
    ClearBitmap();
    return BuildBitmapFromFile(path.c_str(), TRUE, 0, companion ? TRUE : FALSE);
}

void CMorvaneCtrl::TellShutterFailure(const char* key) {
    MessageBoxA(m_hWnd, gLangFile.GetText(key), gLangFile.GetText(kCaptionKey), MB_OK | MB_ICONWARNING);
}
