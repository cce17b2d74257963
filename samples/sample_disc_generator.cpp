// Sample disc generator.
//
// Writes, for every image of the sample patient disc, a DCMTK dump file (dump2dcm's input) and the raw
// pixel file it names with the "=file" form. The build turns each dump into a Part 10 file and then
// builds the DICOMDIR over them (samples/CMakeLists.txt). Everything is synthetic and deterministic:
// same program, same bytes.
//
// Usage: sample_disc_generator OUTDIR FILEID...
//   FILEID lists the images the build expects (e.g. DICOM/P1/ST1/SE1/IM1); the program refuses to run
//   when that list and its own table differ, so the two never drift apart. Each image gives
//   OUTDIR/<FILEID with '/' as '_'>.dump and .raw.
//
// Coordinates below: column x, row y, both from 0 at the top-left pixel; "disc (cx,cy) r R" holds the
// pixels with (x-cx)^2 + (y-cy)^2 <= R^2. Later shapes are painted over earlier ones.
//
// UIDs: root 1.2.826.0.1.3680043.10.5417; study .1.P.S, series .2.P.S.E, instance .3.P.S.E.I,
// frame of reference .4.P.S (P, S, E, I = patient, study, series, image numbers of the file ID).
//
// Patient 1 "DOE^JOHN", ID GALD0001, no Specific Character Set (plain ASCII).
//
//   Study 1, series 1: CT Image Storage, explicit VR little endian, DICOM/P1/ST1/SE1/IM1..IM4.
//     4 slices k = 0..3 (InstanceNumber k+1), 128x128, BitsAllocated 16, BitsStored 12, HighBit 11,
//     PixelRepresentation 1 (the four unused high bits carry the sign), RescaleIntercept -1024,
//     RescaleSlope 1, so stored = HU + 1024. PixelSpacing 0.5\0.5, SliceThickness 2,
//     ImageOrientationPatient 1\0\0\0\1\0, ImagePositionPatient -31.75\-31.75\(2k), SliceLocation 2k,
//     WindowCenter 40, WindowWidth 400.
//       outside disc (64,64) r 63 (reconstruction circle)  -3024 HU  stored -2000  e.g. pixel (0,0)
//       air inside it                                      -1000 HU  stored   24  e.g. (64,6)
//       body: disc (64,64) r 50, fat ring outside r 42      -100 HU  stored  924  e.g. (64,110)
//       water: disc (64,64) r 42                                0 HU  stored 1024  centre (64,64)
//       bone insert: disc (88,64) r 8                       +1000 HU  stored 2024  e.g. (88,64)
//       contrast insert (slice marker): disc (40,64) r 6  100(k+1) HU  stored 1124, 1224, 1324, 1424
//       air pocket (marks the top): disc (64,36) r 5        -1000 HU  stored   24  e.g. (64,36)
//
//   Study 2, series 1: MR Image Storage, implicit VR little endian, DICOM/P1/ST2/SE1/IM1..IM3.
//     3 slices k = 0..2, 128x128, BitsAllocated 16, BitsStored 12, HighBit 11, PixelRepresentation 0,
//     no rescale, no window (the viewer must find one itself). PixelSpacing 1\1, SliceThickness 5,
//     ImageOrientationPatient 1\0\0\0\1\0, ImagePositionPatient -63.5\-63.5\(5k-5).
//       ramp: value 32x along the row (0 at x = 0 to 4064 at x = 127), e.g. (100,64) = 3200
//       bright square (top-left): 16 <= x < 40 and 16 <= y < 40   4095
//       dark disc: disc (64,64) r 20                                 0   centre pixel = 0
//       slice marker: disc (96,96) r 12                   2000 + 500k   2000, 2500, 3000
//
// Patient 2 "MÜLLER^ANNA" (Latin-1, Specific Character Set ISO_IR 100), ID GALD0002.
//
//   Study 1, series 1: X-Ray Angiographic Image Storage, explicit VR little endian, DICOM/P2/ST1/SE1/IM1.
//     8 frames f = 0..7 of 64x64, 8-bit MONOCHROME2, NumberOfFrames 8, FrameTime 66.667,
//     FrameIncrementPointer (0018,1063), CineRate 15.
//       background 40; moving disc (16 + 4f, 32) r 8 = 220, e.g. frame 0 pixel (16,32), frame 7 (44,32)
//
//   Study 1, series 2: Secondary Capture Image Storage, explicit VR little endian, DICOM/P2/ST1/SE2/IM1.
//     96x64 RGB, 8 bits, PlanarConfiguration 0 (R, G, B interleaved per pixel).
//       rows 0..47: eight colour bars 12 columns wide, left to right: white, yellow, cyan, green,
//         magenta, red, blue, black (components 0 or 255), e.g. (18,10) = 255,255,0
//       rows 48..63: grey ramp R = G = B = 255x / 95 (integer division), e.g. (95,50) = 255,255,255
//
// Patient 3 "ROE^RICHARD", ID GALD0003, no Specific Character Set: images of the sizes discs carry.
//
//   Study 1, series 1: CT Image Storage, explicit VR little endian, DICOM/P3/ST1/SE1/IM1..IM30.
//     30 slices k = 0..29 of 512x512, stored as the small CT (12 bits signed, stored = HU + 1024),
//     PixelSpacing 0.75\0.75, SliceThickness 5, ImagePositionPatient -191.625\-191.625\(5k),
//     SliceLocation 5k, WindowCenter 40, WindowWidth 400. The small CT's phantom four times larger:
//       outside disc (256,256) r 252                       -3024 HU  stored -2000  e.g. pixel (0,0)
//       air inside it                                      -1000 HU  stored   24  e.g. (256,30)
//       body: disc (256,256) r 200, fat ring outside r 168  -100 HU  stored  924  e.g. (72,256)
//       water: disc (256,256) r 168                             0 HU  stored 1024  centre (256,256)
//       bone insert: disc (352,256) r 32                    +1000 HU  stored 2024  e.g. (352,256)
//       contrast insert: disc (160,256) r 24         100 + 20k HU  stored 1124 + 20k, e.g. (160,256)
//       air pocket (marks the top): disc (256,144) r 20     -1000 HU  stored   24  e.g. (256,144)
//       slice marker: disc r 10 on the fat ring, 184 from the centre at 12k degrees clockwise from the
//         top, +1000 HU: a clock hand that goes round once over the series, so the slice order shows at
//         any window. Slice 1 (k = 0) at (256,72), slice 16 (k = 15) at (256,440).
//
//   Study 1, series 3: CT Image Storage, explicit VR little endian, DICOM/P3/ST1/SE3/IM1: the coronal
//     localizer of the axial series, in its Frame of Reference. ImageType ORIGINAL\PRIMARY\LOCALIZER,
//     512x256, stored as the CT, PixelSpacing 0.75\0.75, ImageOrientationPatient 1\0\0\0\0\-1 (rows run
//     towards the feet), ImagePositionPatient -191.625\0.375\170: column c lies on the axial slices'
//     column c, the plane on their row 256, row r at z = 170 - 0.75r. Axial slice k (z = 5k) cuts it along
//     row (170 - 5k) / 0.75, from 226.7 (slice 1) up to 33.3 (slice 30).
//       the axial slices' row 256 where a slice lies within 2.5 mm (k = round(z / 5)), e.g. (352,227) bone
//       above and below the stack (z < -2.5 or z > 147.5)     -1000 HU  stored   24  e.g. (256,0)
//
//   Study 2, series 1: X-Ray Angiographic Image Storage, explicit VR little endian, DICOM/P3/ST2/SE1/IM1.
//     30 frames f = 0..29 of 512x512, 8-bit MONOCHROME2, NumberOfFrames 30, FrameTime 33.333,
//     FrameIncrementPointer (0018,1063), CineRate 30.
//       background 100 + x / 4 (integer division), e.g. (0,0) = 100, (446,256) = 211
//       contrast bolus: disc (40 + 14f, 256) r 24 = 30, e.g. frame 0 at (40,256), frame 29 at (446,256)
//
//   Study 2, series 3: X-Ray Angiographic Image Storage, explicit VR little endian, DICOM/P3/ST2/SE3/IM1: a
//     coronary segment with a stenosis, on which a person can try the stenosis analysis.
//     8 frames f = 0..7 of 512x512, 8-bit MONOCHROME2, NumberOfFrames 8, FrameTime 66.667,
//     FrameIncrementPointer (0018,1063), PixelSpacing 0.2\0.2.
//       background 200; a horizontal vessel from x = 40 to 472 whose centreline is row 256 + 3 (f mod 4)
//         (a beating heart), 3 mm (15 pixels) wide, narrowed to 1.5 mm (50 %) over 6 mm centred on x = 256
//         with 1.5 mm flanks; 120 darker where the vessel covers a pixel, as a contrast-filled tube seen
//         through a thin slab (supersampled 4 x 4), e.g. frame 0 pixel (100,262) = 80 (6 rows off the
//         centreline, inside the 7.5-pixel radius), (256,262) = 200 (beside the 3.75-pixel narrowing),
//         (256,256) = 80
//
//   Study 3, series 1: Computed Radiography Image Storage, explicit VR little endian, DICOM/P3/ST3/SE1/IM1.
//     2048x2048, BitsAllocated 16, BitsStored 14, HighBit 13, unsigned, MONOCHROME2, PixelSpacing
//     0.125\0.125 (a field of 256 mm), WindowCenter 8192, WindowWidth 16384.
//       collimator: outside 128 <= x < 1920 and 128 <= y < 1920     1000  e.g. (0,0)
//       exposed field: 8000 + 4x                                           e.g. (500,1000) = 10000
//       bone: disc (1024,1024) r 300                                3000  e.g. centre (1024,1024)
//       side marker (top-left): 200 <= x < 300 and 200 <= y < 260  16383  e.g. (250,230)
//       ruler: 1800 <= y < 1840 within the field, a tick 4 columns wide every 80 columns (10 mm) where
//         x % 80 < 4: 16383, e.g. (160,1820); between ticks the field, e.g. (200,1820) = 8800

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

const char kUidRoot[] = "1.2.826.0.1.3680043.10.5417";

struct Patient {
    int number;
    std::string name; // Latin-1 bytes
    std::string id;
    std::string birthDate;
    std::string sex;
    std::string charset; // empty: default repertoire
};

struct Study {
    int number;
    std::string date;
    std::string time;
    std::string description;
    std::string accession;
};

struct Series {
    int number;
    std::string modality;
    std::string description;
};

// The dump text of one image, line by line in dump2dcm's syntax.
class Dump {
public:
    // Strings go in brackets; values never hold ']' so the bracket form is always safe.
    void Str(const char* tag, const char* vr, const std::string& value) {
        m_text += std::string(tag) + " " + vr + " [" + value + "]\n";
    }
    void Num(const char* tag, const char* vr, long value) {
        m_text += std::string(tag) + " " + vr + " " + std::to_string(value) + "\n";
    }
    void Raw(const char* tag, const char* vr, const std::string& value) {
        m_text += std::string(tag) + " " + vr + " " + value + "\n";
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

struct Image {
    std::string fileId;
    Dump dump;
    const char* pixelVr = "OW";       // OB for 8-bit samples
    std::vector<std::uint8_t> pixels; // exactly as stored, little endian
};

std::string Uid(const std::string& kind, std::initializer_list<int> parts) {
    std::string uid = std::string(kUidRoot) + "." + kind;
    for (int part : parts) {
        uid += "." + std::to_string(part);
    }
    return uid;
}

bool InDisc(int x, int y, int cx, int cy, int r) {
    const int dx = x - cx;
    const int dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Attributes every image shares: patient, study, series, instance.
void Common(Dump& d, const Patient& p, const Study& st, const Series& se, int instance,
            const char* sopClass) {
    if (!p.charset.empty()) {
        d.Str("(0008,0005)", "CS", p.charset);
    }
    d.Raw("(0008,0016)", "UI", std::string("=") + sopClass);
    d.Str("(0008,0018)", "UI", Uid("3", {p.number, st.number, se.number, instance}));
    d.Str("(0008,0020)", "DA", st.date);
    d.Str("(0008,0021)", "DA", st.date);
    d.Str("(0008,0023)", "DA", st.date);
    d.Str("(0008,0030)", "TM", st.time);
    d.Str("(0008,0031)", "TM", st.time);
    d.Str("(0008,0033)", "TM", st.time);
    d.Str("(0008,0050)", "SH", st.accession);
    d.Str("(0008,0060)", "CS", se.modality);
    d.Str("(0008,0070)", "LO", "Galdric");
    d.Str("(0008,0080)", "LO", "Galdric Test Hospital");
    d.Str("(0008,0090)", "PN", "");
    d.Str("(0008,1030)", "LO", st.description);
    d.Str("(0008,103e)", "LO", se.description);
    d.Str("(0010,0010)", "PN", p.name);
    d.Str("(0010,0020)", "LO", p.id);
    d.Str("(0010,0030)", "DA", p.birthDate);
    d.Str("(0010,0040)", "CS", p.sex);
    d.Str("(0020,000d)", "UI", Uid("1", {p.number, st.number}));
    d.Str("(0020,000e)", "UI", Uid("2", {p.number, st.number, se.number}));
    d.Str("(0020,0010)", "SH", std::to_string(st.number));
    d.Num("(0020,0011)", "IS", se.number);
    d.Num("(0020,0013)", "IS", instance);
}

void Grey(Dump& d, int rows, int columns, int bitsAllocated, int bitsStored, int signedPixels) {
    d.Num("(0028,0002)", "US", 1);
    d.Str("(0028,0004)", "CS", "MONOCHROME2");
    d.Num("(0028,0010)", "US", rows);
    d.Num("(0028,0011)", "US", columns);
    d.Num("(0028,0100)", "US", bitsAllocated);
    d.Num("(0028,0101)", "US", bitsStored);
    d.Num("(0028,0102)", "US", bitsStored - 1);
    d.Num("(0028,0103)", "US", signedPixels);
}

// Slice k of the CT phantom, in Hounsfield units.
int CtHounsfield(int x, int y, int k) {
    int hu = 0;
    if (!InDisc(x, y, 64, 64, 63)) {
        hu = -3024;
    } else if (!InDisc(x, y, 64, 64, 50)) {
        hu = -1000;
    } else if (!InDisc(x, y, 64, 64, 42)) {
        hu = -100;
    }
    if (InDisc(x, y, 88, 64, 8)) {
        hu = 1000;
    }
    if (InDisc(x, y, 40, 64, 6)) {
        hu = 100 * (k + 1);
    }
    if (InDisc(x, y, 64, 36, 5)) {
        hu = -1000;
    }
    return hu;
}

int MrValue(int x, int y, int k) {
    int v = 32 * x;
    if (x >= 16 && x < 40 && y >= 16 && y < 40) {
        v = 4095;
    }
    if (InDisc(x, y, 64, 64, 20)) {
        v = 0;
    }
    if (InDisc(x, y, 96, 96, 12)) {
        v = 2000 + 500 * k;
    }
    return v;
}

// How a CT series is laid out: its file IDs, its size, the spacing of its pixels and slices, its phantom.
struct CtLayout {
    const char* fileIdPrefix; // the instance number follows
    int size;                 // rows and columns
    const char* pixelSpacing;
    const char* corner; // x\y of the first pixel's centre, then z follows
    int sliceStep;      // the slice thickness and the distance between slices, in mm
    int (*hounsfield)(int x, int y, int k);
};

Image CtSlice(const CtLayout& layout, const Patient& p, const Study& st, const Series& se, int k) {
    Image img;
    const int instance = k + 1;
    img.fileId = layout.fileIdPrefix + std::to_string(instance);
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "ORIGINAL\\PRIMARY\\AXIAL");
    Common(d, p, st, se, instance, "CTImageStorage");
    d.Str("(0018,0050)", "DS", std::to_string(layout.sliceStep));
    d.Str("(0018,0060)", "DS", "120");
    d.Str("(0020,0012)", "IS", "1");
    d.Str("(0020,0032)", "DS", layout.corner + std::to_string(layout.sliceStep * k));
    d.Str("(0020,0037)", "DS", "1\\0\\0\\0\\1\\0");
    d.Str("(0020,0052)", "UI", Uid("4", {p.number, st.number}));
    d.Str("(0020,1040)", "LO", "");
    d.Str("(0020,1041)", "DS", std::to_string(layout.sliceStep * k));
    Grey(d, layout.size, layout.size, 16, 12, 1);
    d.Str("(0028,0030)", "DS", layout.pixelSpacing);
    d.Str("(0028,1050)", "DS", "40");
    d.Str("(0028,1051)", "DS", "400");
    d.Str("(0028,1052)", "DS", "-1024");
    d.Str("(0028,1053)", "DS", "1");
    d.Str("(0028,1054)", "LO", "HU");
    img.pixels.reserve(static_cast<std::size_t>(layout.size) * layout.size * 2);
    for (int y = 0; y < layout.size; ++y) {
        for (int x = 0; x < layout.size; ++x) {
            // Two's complement in 16 bits: the bits above HighBit repeat the sign, as scanners write it.
            PutWord(img.pixels, static_cast<std::uint16_t>(layout.hounsfield(x, y, k) + 1024));
        }
    }
    return img;
}

Image MrSlice(const Patient& p, const Study& st, const Series& se, int k) {
    Image img;
    const int instance = k + 1;
    img.fileId = "DICOM/P1/ST2/SE1/IM" + std::to_string(instance);
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "ORIGINAL\\PRIMARY\\OTHER");
    Common(d, p, st, se, instance, "MRImageStorage");
    d.Str("(0018,0020)", "CS", "SE");
    d.Str("(0018,0021)", "CS", "NONE");
    d.Str("(0018,0022)", "CS", "");
    d.Str("(0018,0023)", "CS", "2D");
    d.Str("(0018,0050)", "DS", "5");
    d.Str("(0018,0080)", "DS", "500");
    d.Str("(0018,0081)", "DS", "20");
    d.Str("(0018,0087)", "DS", "1.5");
    d.Str("(0018,0088)", "DS", "5");
    d.Str("(0018,0091)", "IS", "1");
    d.Str("(0020,0012)", "IS", "1");
    d.Str("(0020,0032)", "DS", "-63.5\\-63.5\\" + std::to_string(5 * k - 5));
    d.Str("(0020,0037)", "DS", "1\\0\\0\\0\\1\\0");
    d.Str("(0020,0052)", "UI", Uid("4", {p.number, st.number}));
    d.Str("(0020,1040)", "LO", "");
    d.Str("(0020,1041)", "DS", std::to_string(5 * k - 5));
    Grey(d, 128, 128, 16, 12, 0);
    d.Str("(0028,0030)", "DS", "1\\1");
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            PutWord(img.pixels, static_cast<std::uint16_t>(MrValue(x, y, k)));
        }
    }
    return img;
}

// The attributes of an 8-bit angiographic run of size x size pixels: its cine rate, kVp, frame time and the
// positioner's two angles, text as written; a pixel spacing when given.
struct XaRun {
    const char* fileId;
    const char* cineRate;
    const char* kvp;
    const char* frameTime;
    const char* primaryAngle;
    const char* secondaryAngle;
    int frames;
    int size;
    const char* spacing;
};

Image XaRunImage(const XaRun& run, const Patient& p, const Study& st, const Series& se) {
    Image img;
    img.fileId = run.fileId;
    img.pixelVr = "OB";
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "ORIGINAL\\PRIMARY\\SINGLE PLANE");
    Common(d, p, st, se, 1, "XRayAngiographicImageStorage");
    d.Str("(0018,0040)", "IS", run.cineRate);
    d.Str("(0018,0060)", "DS", run.kvp);
    d.Str("(0018,1063)", "DS", run.frameTime);
    d.Str("(0018,1510)", "DS", run.primaryAngle);
    d.Str("(0018,1511)", "DS", run.secondaryAngle);
    d.Str("(0020,0020)", "CS", "");
    d.Str("(0028,0008)", "IS", std::to_string(run.frames));
    d.Raw("(0028,0009)", "AT", "(0018,1063)");
    Grey(d, run.size, run.size, 8, 8, 0);
    if (run.spacing) {
        d.Str("(0028,0030)", "DS", run.spacing);
    }
    d.Str("(0028,1040)", "CS", "LIN");
    img.pixels.reserve(static_cast<std::size_t>(run.frames) * run.size * run.size);
    return img;
}

Image XaCine(const Patient& p, const Study& st, const Series& se) {
    Image img =
        XaRunImage({"DICOM/P2/ST1/SE1/IM1", "15", "80", "66.667", "30", "20", 8, 64, nullptr}, p, st, se);
    for (int f = 0; f < 8; ++f) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                img.pixels.push_back(InDisc(x, y, 16 + 4 * f, 32, 8) ? 220 : 40);
            }
        }
    }
    return img;
}

Image ColourBars(const Patient& p, const Study& st, const Series& se) {
    static const std::uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    Image img;
    img.fileId = "DICOM/P2/ST1/SE2/IM1";
    img.pixelVr = "OB";
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "DERIVED\\SECONDARY");
    Common(d, p, st, se, 1, "SecondaryCaptureImageStorage");
    d.Str("(0008,0064)", "CS", "WSD");
    d.Str("(0020,0020)", "CS", "");
    d.Num("(0028,0002)", "US", 3);
    d.Str("(0028,0004)", "CS", "RGB");
    d.Num("(0028,0006)", "US", 0);
    d.Num("(0028,0010)", "US", 64);
    d.Num("(0028,0011)", "US", 96);
    d.Num("(0028,0100)", "US", 8);
    d.Num("(0028,0101)", "US", 8);
    d.Num("(0028,0102)", "US", 7);
    d.Num("(0028,0103)", "US", 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            if (y < 48) {
                const std::uint8_t* c = kBars[x / 12];
                img.pixels.insert(img.pixels.end(), c, c + 3);
            } else {
                const auto grey = static_cast<std::uint8_t>(255 * x / 95);
                img.pixels.insert(img.pixels.end(), 3, grey);
            }
        }
    }
    return img;
}

// Slice k of the large CT phantom, in Hounsfield units.
int LargeCtHounsfield(int x, int y, int k) {
    int hu = 0;
    if (!InDisc(x, y, 256, 256, 252)) {
        hu = -3024;
    } else if (!InDisc(x, y, 256, 256, 200)) {
        hu = -1000;
    } else if (!InDisc(x, y, 256, 256, 168)) {
        hu = -100;
    }
    if (InDisc(x, y, 352, 256, 32)) {
        hu = 1000;
    }
    if (InDisc(x, y, 160, 256, 24)) {
        hu = 100 + 20 * k;
    }
    if (InDisc(x, y, 256, 144, 20)) {
        hu = -1000;
    }
    const double angle = 12.0 * k * 3.14159265358979323846 / 180.0;
    const int mx = 256 + static_cast<int>(std::lround(184.0 * std::sin(angle)));
    const int my = 256 - static_cast<int>(std::lround(184.0 * std::cos(angle)));
    if (InDisc(x, y, mx, my, 10)) {
        hu = 1000;
    }
    return hu;
}

// The coronal localizer through the large CT's stack: the slices' row 256 laid along z.
Image LargeCtLocalizer(const Patient& p, const Study& st, const Series& se) {
    Image img;
    img.fileId = "DICOM/P3/ST1/SE3/IM1";
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "ORIGINAL\\PRIMARY\\LOCALIZER");
    Common(d, p, st, se, 1, "CTImageStorage");
    d.Str("(0018,0050)", "DS", "0.75");
    d.Str("(0018,0060)", "DS", "120");
    d.Str("(0020,0012)", "IS", "1");
    d.Str("(0020,0032)", "DS", "-191.625\\0.375\\170");
    d.Str("(0020,0037)", "DS", "1\\0\\0\\0\\0\\-1");
    d.Str("(0020,0052)", "UI", Uid("4", {p.number, st.number}));
    d.Str("(0020,1040)", "LO", "");
    Grey(d, 256, 512, 16, 12, 1);
    d.Str("(0028,0030)", "DS", "0.75\\0.75");
    d.Str("(0028,1050)", "DS", "40");
    d.Str("(0028,1051)", "DS", "400");
    d.Str("(0028,1052)", "DS", "-1024");
    d.Str("(0028,1053)", "DS", "1");
    d.Str("(0028,1054)", "LO", "HU");
    img.pixels.reserve(512 * 256 * 2);
    for (int r = 0; r < 256; ++r) {
        // z in quarter millimetres keeps the slab test exact: z = 170 - 0.75r.
        const int zQuarters = 680 - 3 * r;
        const bool inStack = zQuarters >= -10 && zQuarters <= 590;
        const int k = inStack ? (zQuarters + 10) / 20 : 0;
        for (int c = 0; c < 512; ++c) {
            const int hu = inStack ? LargeCtHounsfield(c, 256, k) : -1000;
            PutWord(img.pixels, static_cast<std::uint16_t>(hu + 1024));
        }
    }
    return img;
}

Image LargeXaRun(const Patient& p, const Study& st, const Series& se) {
    Image img =
        XaRunImage({"DICOM/P3/ST2/SE1/IM1", "30", "75", "33.333", "-30", "0", 30, 512, nullptr}, p, st, se);
    for (int f = 0; f < 30; ++f) {
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                img.pixels.push_back(
                    static_cast<std::uint8_t>(InDisc(x, y, 40 + 14 * f, 256, 24) ? 30 : 100 + x / 4));
            }
        }
    }
    return img;
}

// The stenosis run's vessel diameter in mm at column x (0.2 mm pixels): 3 mm, 1.5 mm over the middle 3 mm of
// the narrowing, linear over its 1.5 mm flanks.
double StenosisDiameter(double xMm) {
    const double d = std::fabs(xMm - 256 * 0.2);
    if (d <= 1.5) {
        return 1.5;
    }
    if (d >= 3.0) {
        return 3.0;
    }
    return 1.5 + 1.5 * (d - 1.5) / 1.5;
}

Image StenosisRun(const Patient& p, const Study& st, const Series& se) {
    Image img =
        XaRunImage({"DICOM/P3/ST2/SE3/IM1", "15", "75", "66.667", "30", "0", 8, 512, "0.2\\0.2"}, p, st, se);
    constexpr double kPixel = 0.2;
    for (int f = 0; f < 8; ++f) {
        const double centre = (256 + 3 * (f % 4)) * kPixel;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                double covered = 0;
                for (int j = 0; j < 4; ++j) {
                    for (int i = 0; i < 4; ++i) {
                        const double px = (x + (i + 0.5) / 4 - 0.5) * kPixel;
                        const double py = (y + (j + 0.5) / 4 - 0.5) * kPixel;
                        if (px < 40 * kPixel || px > 472 * kPixel) {
                            continue;
                        }
                        if (std::fabs(py - centre) < StenosisDiameter(px) / 2) {
                            covered += 1;
                        }
                    }
                }
                img.pixels.push_back(static_cast<std::uint8_t>(std::lround(200 - 120 * covered / 16)));
            }
        }
    }
    return img;
}

int CrValue(int x, int y) {
    if (x < 128 || x >= 1920 || y < 128 || y >= 1920) {
        return 1000;
    }
    int v = 8000 + 4 * x;
    if (InDisc(x, y, 1024, 1024, 300)) {
        v = 3000;
    }
    if (x >= 200 && x < 300 && y >= 200 && y < 260) {
        v = 16383;
    }
    if (y >= 1800 && y < 1840 && x % 80 < 4) {
        v = 16383;
    }
    return v;
}

Image ChestCr(const Patient& p, const Study& st, const Series& se) {
    Image img;
    img.fileId = "DICOM/P3/ST3/SE1/IM1";
    Dump& d = img.dump;
    d.Str("(0008,0008)", "CS", "ORIGINAL\\PRIMARY");
    Common(d, p, st, se, 1, "ComputedRadiographyImageStorage");
    d.Str("(0018,0015)", "CS", "CHEST");
    d.Str("(0018,0060)", "DS", "125");
    d.Str("(0018,5101)", "CS", "PA");
    d.Str("(0020,0020)", "CS", "L\\F");
    Grey(d, 2048, 2048, 16, 14, 0);
    d.Str("(0028,0030)", "DS", "0.125\\0.125");
    d.Str("(0028,1050)", "DS", "8192");
    d.Str("(0028,1051)", "DS", "16384");
    d.Str("(0028,1052)", "DS", "0");
    d.Str("(0028,1053)", "DS", "1");
    d.Str("(0028,1054)", "LO", "US");
    img.pixels.reserve(2048 * 2048 * 2);
    for (int y = 0; y < 2048; ++y) {
        for (int x = 0; x < 2048; ++x) {
            PutWord(img.pixels, static_cast<std::uint16_t>(CrValue(x, y)));
        }
    }
    return img;
}

std::vector<Image> MakeDisc() {
    const Patient doe{1, "DOE^JOHN", "GALD0001", "19600412", "M", ""};
    const Patient muller{2, "M\xDCLLER^ANNA", "GALD0002", "19750923", "F", "ISO_IR 100"};
    const Study ct{1, "20240115", "093000", "CT phantom", "A0001"};
    const Study mr{2, "20240116", "141500", "MR phantom", "A0002"};
    const Study cardio{1, "20240220", "103000",
                       "Koronarangiographie \xDC"
                       "bersicht",
                       "A0003"};
    const Series ctAxial{1, "CT", "Axial 2 mm"};
    const Series mrAxial{1, "MR", "T1 axial"};
    const Series xaCine{1, "XA", "Cine LAO 30 CRA 20"};
    const Series scBars{2, "OT", "Farbbalken"};

    std::vector<Image> images;
    const CtLayout smallCt{"DICOM/P1/ST1/SE1/IM", 128, "0.5\\0.5", "-31.75\\-31.75\\", 2, CtHounsfield};
    for (int k = 0; k < 4; ++k) {
        images.push_back(CtSlice(smallCt, doe, ct, ctAxial, k));
    }
    for (int k = 0; k < 3; ++k) {
        images.push_back(MrSlice(doe, mr, mrAxial, k));
    }
    images.push_back(XaCine(muller, cardio, xaCine));
    images.push_back(ColourBars(muller, cardio, scBars));

    const Patient roe{3, "ROE^RICHARD", "GALD0003", "19581107", "M", ""};
    const Study chestCt{1, "20240305", "081500", "CT chest", "A0004"};
    const Study coronary{2, "20240306", "110000", "Coronary angiography", "A0005"};
    const Study chestCr{3, "20240307", "153000", "Chest X-ray", "A0006"};
    const Series ctLarge{1, "CT", "Axial 5 mm 512"};
    const Series ctLocalizer{3, "CT", "Localizer coronal"};
    const Series xaLarge{1, "XA", "Cine RAO 30 512"};
    const Series xaStenosis{3, "XA", "Cine LAO 30 stenosis"};
    const Series crPa{1, "CR", "Chest PA"};
    const CtLayout largeCt{"DICOM/P3/ST1/SE1/IM",  512, "0.75\\0.75",
                           "-191.625\\-191.625\\", 5,   LargeCtHounsfield};
    for (int k = 0; k < 30; ++k) {
        images.push_back(CtSlice(largeCt, roe, chestCt, ctLarge, k));
    }
    images.push_back(LargeCtLocalizer(roe, chestCt, ctLocalizer));
    images.push_back(LargeXaRun(roe, coronary, xaLarge));
    images.push_back(StenosisRun(roe, coronary, xaStenosis));
    images.push_back(ChestCr(roe, chestCr, crPa));
    return images;
}

std::string FlatName(const std::string& fileId) {
    std::string name = fileId;
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "sample_disc_generator: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sample_disc_generator OUTDIR FILEID...\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const std::vector<Image> images = MakeDisc();

    std::set<std::string> expected(argv + 2, argv + argc);
    std::set<std::string> made;
    for (const Image& img : images) {
        made.insert(img.fileId);
    }
    if (expected != made) {
        std::fprintf(stderr, "sample_disc_generator: the build's image list differs from the generator's:\n");
        for (const std::string& id : made) {
            std::fprintf(stderr, "  %s\n", id.c_str());
        }
        return 2;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "sample_disc_generator: cannot create %s\n", outDir.string().c_str());
        return 1;
    }
    for (const Image& img : images) {
        const std::string flat = FlatName(img.fileId);
        // dump2dcm runs in OUTDIR, so the dump names its pixel file without a folder.
        const std::string text = "# " + img.fileId + "\n" + img.dump.Text() + "(7fe0,0010) " + img.pixelVr +
                                 " =" + flat + ".raw\n";
        if (!WriteFile(outDir / (flat + ".raw"), img.pixels.data(), img.pixels.size()) ||
            !WriteFile(outDir / (flat + ".dump"), text.data(), text.size())) {
            return 1;
        }
    }
    return 0;
}
