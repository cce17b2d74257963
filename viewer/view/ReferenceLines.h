#pragma once
// The reference lines the viewer hands to its display controls: where the planes of the images of other
// series cut a localizer, in the localizer's pixels. The controls draw and hit-test them; the viewer
// computes them from the images' planes (Image Position and Orientation (Patient), Pixel Spacing, size).
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/CImageOrientation.h"
#include "measure/CCutLines.h"

class DcmData;

namespace cutlines {

// One image's plane and size, read from its dataset; not valid without a Frame of Reference UID, a
// position, an orientation spanning a plane or pixels.
struct ImagePlane {
    CImageOrientation plane;
    int rows = 0;
    int columns = 0;
    bool Valid() const { return plane.m_valid && rows > 0 && columns > 0; }
};
ImagePlane PlaneOf(const DcmData& data);

// Where the plane of `slice` cuts the image `target`, in target pixels (the centre of its first pixel at
// 0, 0), from one edge of the slice to the other and cut to the target image: x1, y1, x2, y2. False when
// either plane is not valid, they lie in different Frames of Reference, are parallel or do not cross
// within both images.
bool CutLine(const ImagePlane& target, const ImagePlane& slice, double line[4]);

// Image Type (0008,0008) names the image a localizer (its third value LOCALIZER).
bool IsLocalizer(const DcmData& data);

// The images of one series as the viewer lists them: their planes in order.
struct SeriesPlanes {
    std::string seriesUid;
    std::vector<ImagePlane> images;
};

// The host's list of references for the target image: one per series whose images cut it, its lines the
// cutting images' lines with their place in the series as id (labelled id + 1), switched on. Empty when
// none cuts it. The caller owns the list (each reference's m_next points to the next one).
std::vector<std::unique_ptr<CCutLineRef>> BuildReferences(const std::string& targetUid,
                                                          const ImagePlane& target,
                                                          const std::vector<SeriesPlanes>& series);

} // namespace cutlines
