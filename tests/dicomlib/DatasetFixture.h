/*
 * Builds small in-memory trees of IOD elements for tests and turns their values back into strings
 * that can be compared. Each test starts with the dictionary loaded from a fixed table and the log
 * open, and ends with the dictionary cleared. Header makes the bare element that Read, Item and
 * Sequence fill in, while Chain links siblings so that they can be passed as the children of an
 * item or sequence. The dictionary and the log are globals shared by the whole process, so tests
 * on this fixture can't run side by side in threads.
 */
#pragma once
// A test folder holding a small dictionary, made current and loaded, with the log captured; and helpers
// that build elements the way the reader leaves them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dicomlib/ByteSource.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/dicomlib/TestDictionary.h"
#include "tests/support/TempDir.h"

class DatasetTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the folder exists and the log is already
    // open while the dictionary loads.
    DatasetTest() { LoadTestDictionary(dir, kEntries); }
    ~DatasetTest() override { gDictionary.Clear(); }

    // An element as the reader leaves it after its header: tag, VR, lengths, nominal maximum.
    static IOD* Header(WORD group, WORD element, int32_t vr, DWORD length) {
        IOD* e = new IOD;
        e->m_group = group;
        e->m_element = element;
        e->m_vr = vr;
        e->m_length = e->m_lengthAsRead = length;
        e->m_nominalMax = VRNominalMaxLength(vr);
        return e;
    }
    // An element whose value is read from `bytes` as the reader stores it.
    static IOD* Read(WORD group, WORD element, int32_t vr, const std::string& bytes, BYTE order = 1) {
        IOD* e = Header(group, element, vr, static_cast<DWORD>(bytes.size()));
        MemorySource source(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        // EXPECT_TRUE doesn't stop the test: after a failed read the element is still returned, so
        // callers get a non-null pointer either way.
        EXPECT_TRUE(e->ReadAndFitData(order, source, source.End(), false));
        return e;
    }
    // A null firstChild gives an empty item.
    static IOD* Item(IOD* firstChild) {
        IOD* item = Header(0xFFFE, 0xE000, VR_ITEM, IOD::kUndefinedLength);
        item->m_children = firstChild;
        return item;
    }
    static IOD* Sequence(WORD group, WORD element, IOD* firstItem) {
        IOD* sq = Header(group, element, VR_SQ, IOD::kUndefinedLength);
        sq->m_children = firstItem;
        return sq;
    }
    // Chains elements through m_next and returns the first.
    static IOD* Chain(std::initializer_list<IOD*> elements) {
        // Stays null for an empty list, which Item and Sequence take as no children.
        IOD* first = nullptr;
        IOD* last = nullptr;
        // The first pass sets first; later ones set the previous element's m_next. Elements must
        // be non-null, as a null in the middle would make the next element the new head.
        for (IOD* e : elements) {
            (last ? last->m_next : first) = e;
            last = e;
        }
        return first;
    }
    // Takes m_length bytes, so padding and embedded zeros are kept. A missing value and a
    // zero-length one both give "".
    static std::string Value(const IOD* e) {
        return e->m_value ? std::string(reinterpret_cast<const char*>(e->m_value.get()), e->m_length) : "";
    }
    static std::string Written(const IOD* e) {
        const BYTE* b = e->GetWriteBytes();
        return b ? std::string(reinterpret_cast<const char*>(b), e->GetWriteLength()) : "";
    }
    // Low byte first: 0x0102 gives the bytes 02 01.
    static std::string Us(WORD v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    }

    // Must stay declared before log, and both are destroyed after the destructor body has cleared
    // the dictionary.
    TempDir dir;
    LogCapture log;

private:
    // Each row is tag, VR and name, separated by tabs.
    static constexpr const char* kEntries[] = {
        "(0008,0016)\tUI\tSOPClassUID",
        "(0008,0018)\tUI\tSOPInstanceUID",
        "(0008,0020)\tDA\tStudyDate",
        "(0008,0030)\tTM\tStudyTime",
        "(0008,002A)\tDT\tAcquisitionDateTime",
        "(0008,0060)\tCS\tModality",
        "(0008,0100)\tSH\tCodeValue",
        "(0008,0102)\tSH\tCodingSchemeDesignator",
        "(0008,0104)\tLO\tCodeMeaning",
        "(0008,1140)\tSQ\tReferencedImageSequence",
        "(0008,1150)\tUI\tReferencedSOPClassUID",
        "(0010,0010)\tPN\tPatientName",
        "(0010,0020)\tLO\tPatientID",
        "(0018,602C)\tFD\tPhysicalDeltaX",
        "(0020,000D)\tUI\tStudyInstanceUID",
        "(0020,0013)\tIS\tInstanceNumber",
        "(0028,0002)\tUS\tSamplesPerPixel",
        "(0028,0004)\tCS\tPhotometricInterpretation",
        "(0028,0006)\tUS\tPlanarConfiguration",
        "(0028,0008)\tIS\tNumberOfFrames",
        "(0028,0009)\tAT\tFrameIncrementPointer",
        "(0028,0010)\tUS\tRows",
        "(0028,0011)\tUS\tColumns",
        "(0028,0030)\tDS\tPixelSpacing",
        "(0028,0100)\tUS\tBitsAllocated",
        "(0028,0103)\tUS\tPixelRepresentation",
        "(0028,0106)\txs\tSmallestImagePixelValue",
        "(0028,0120)\txs\tPixelPaddingValue",
        "(0028,1050)\tDS\tWindowCenter",
        "(0028,1051)\tDS\tWindowWidth",
        "(0040,0555)\tSQ\tAcquisitionContextSequence",
        "(0040,A043)\tSQ\tConceptNameCodeSequence",
        "(0040,A160)\tUT\tTextValue",
        "(0040,A30A)\tDS\tNumericValue",
        "(0042,0011)\tOB\tEncapsulatedDocument",
        "(7FE0,0010)\tox\tPixelData",
        "(FFFE,E000)\tna\tItem",
    };
};
