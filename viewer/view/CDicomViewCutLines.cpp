// The reference lines of a localizer: when a viewport shows one, the planes of the other series of its
// study are read from their files and the lines where they cut it handed to the viewport's control.
#include <map>
#include <string>
#include <string_view>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/Tags.h"
#include "dicomlib/cFMM.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/ReferenceLines.h"

namespace {

std::string UidText(std::string_view text) {
    text = browser::CText(text);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

std::string ElementUid(const DcmData& data, DicomTag tag) {
    return UidText(numtext::ElementText(data.FindElt(tag)));
}

// The plane of a disc image from its header, read once per file: the disc does not change while the viewer
// runs. User-interface thread only.
const cutlines::ImagePlane& DiscImagePlane(const std::string& path) {
    static std::map<std::string, cutlines::ImagePlane> planes;
    const auto known = planes.find(path);
    if (known != planes.end())
        return known->second;
    cutlines::ImagePlane plane;
    DcmData header;
    cFMM file;
    if (header.ReadDicomHeader(path.c_str(), &file, nullptr, nullptr) == 0)
        plane = cutlines::PlaneOf(header);
    return planes.emplace(path, plane).first->second;
}

} // namespace

void CDicomView::HandReferenceLines(const DcmData& dataset) {
    if (!cutlines::IsLocalizer(dataset))
        return;
    const cutlines::ImagePlane target = cutlines::PlaneOf(dataset);
    if (!target.Valid())
        return;
    const std::string image = ElementUid(dataset, tags::kSOPInstanceUID);
    const std::string ownSeries = ElementUid(dataset, tags::kSeriesInstanceUID);
    const std::string study = ElementUid(dataset, tags::kStudyInstanceUID);
    std::vector<cutlines::SeriesPlanes> others;
    for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next)
        for (const DirStudyRecord* st = p->firstStudy; st; st = st->next) {
            if (UidText(st->studyInstanceUid) != study)
                continue;
            for (const DirSeriesRecord* se = st->firstSeries; se; se = se->next) {
                cutlines::SeriesPlanes planes{UidText(se->seriesInstanceUid), {}};
                if (planes.seriesUid.empty() || planes.seriesUid == ownSeries)
                    continue;
                // In the order the series tree lists them: an image's place is its line's number.
                for (const DirImageRecord* im = se->firstImage; im; im = im->next)
                    planes.images.push_back(DiscImagePlane(browser::DiscImagePath(im->referencedFileId)));
                others.push_back(std::move(planes));
            }
        }
    const std::vector<std::unique_ptr<CCutLineRef>> references =
        cutlines::BuildReferences(image, target, others);
    // The control copies the list; ours goes when this returns.
    if (!references.empty() && GetControlUnknown())
        SendProjections(reinterpret_cast<LONGLONG>(references.front().get()));
}
