#pragma once
// A test folder holding a dictionary of the image, geometry and shutter elements, made current and loaded,
// with the log captured; and a dataset built in code with CreateElt/SetDataOfTag as the readers leave it.
#include <gtest/gtest.h>

#include <string>

#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/dicomlib/TestDictionary.h"
#include "tests/support/TempDir.h"

class ImageDatasetTest : public ::testing::Test {
protected:
    ImageDatasetTest() {
        LoadTestDictionary(dir, kEntries);
    }
    ~ImageDatasetTest() override { gDictionary.Clear(); }

    void Text(WORD group, WORD element, const std::string& text) {
        ASSERT_TRUE(data.SetDataOfTag(text.c_str(), group, element, DcmData::kTextLength))
            << std::hex << group << "," << element;
    }
    void Word(WORD group, WORD element, WORD value) {
        const BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
        ASSERT_TRUE(data.SetDataOfTag(bytes, group, element, 2));
    }
    // Rows, columns and photometric interpretation, which the dataset caches as it stores them.
    void Image(WORD rows, WORD columns, const std::string& photometric = "MONOCHROME2") {
        Word(0x0028, 0x0010, rows);
        Word(0x0028, 0x0011, columns);
        Text(0x0028, 0x0004, photometric);
    }

    TempDir dir;
    LogCapture log;
    DcmData data;

private:
    static constexpr const char* kEntries[] = {
        "(0008,0016)\tUI\tSOPClassUID",
        "(0018,0050)\tDS\tSliceThickness",
        "(0018,1600)\tCS\tShutterShape",
        "(0018,1602)\tIS\tShutterLeftVerticalEdge",
        "(0018,1604)\tIS\tShutterRightVerticalEdge",
        "(0018,1606)\tIS\tShutterUpperHorizontalEdge",
        "(0018,1608)\tIS\tShutterLowerHorizontalEdge",
        "(0018,1610)\tIS\tCenterOfCircularShutter",
        "(0018,1612)\tIS\tRadiusOfCircularShutter",
        "(0018,1620)\tIS\tVerticesOfThePolygonalShutter",
        "(0020,0032)\tDS\tImagePositionPatient",
        "(0020,0037)\tDS\tImageOrientationPatient",
        "(0020,0052)\tUI\tFrameOfReferenceUID",
        "(0020,1041)\tDS\tSliceLocation",
        "(0028,0004)\tCS\tPhotometricInterpretation",
        "(0028,0010)\tUS\tRows",
        "(0028,0011)\tUS\tColumns",
        "(0028,0030)\tDS\tPixelSpacing",
        "(3002,0011)\tDS\tImagePlanePixelSpacing",
    };
};
