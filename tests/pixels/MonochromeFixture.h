#pragma once
// A test folder with a small dictionary and the platform's registry relocated into it, and helpers that
// give a dataset the attributes and raw frames of a monochrome image, as the reader and the load entry
// leave them before the frames are converted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/CMyRegKey.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/dicomlib/TestDictionary.h"
#include "tests/support/TempDir.h"

class MonochromeTest : public ::testing::Test {
protected:
    MonochromeTest() {
        LoadTestDictionary(dir, kEntries);
        ForgetPixelRegistrySettings();
    }
    ~MonochromeTest() override {
        gDictionary.Clear();
        ForgetPixelRegistrySettings();
    }

    static void Text(DcmData& d, WORD group, WORD element, const char* text) {
        ASSERT_TRUE(d.SetDataOfTag(text, group, element, DcmData::kTextLength));
    }
    static void Word(DcmData& d, WORD group, WORD element, WORD value) {
        ASSERT_TRUE(d.SetDataOfTag(&value, group, element, 2));
    }
    // Rows, columns, bits and representation, and the block sizes the reader gives both frame lists.
    static void Image(DcmData& d, WORD rows, WORD columns, WORD bitsAllocated, WORD representation) {
        Word(d, 0x0028, 0x0010, rows);
        Word(d, 0x0028, 0x0011, columns);
        Word(d, 0x0028, 0x0100, bitsAllocated);
        Word(d, 0x0028, 0x0103, representation);
        Text(d, 0x0028, 0x0004, "MONOCHROME2");
        d.m_pixelRepresentation = representation;
        ASSERT_TRUE(d.ComputeFrameSizes());
        d.SizeFrameLists();
    }
    // Raw frames of samples of type T (uint16_t, int16_t, uint8_t or int8_t), one block each from position 0.
    template <class T>
    static void Raw(CFrameBufferList& raw, int64_t pixels, const std::vector<std::vector<T>>& frames) {
        raw.SetBlockSize(pixels * static_cast<int64_t>(sizeof(T)));
        for (std::size_t j = 0; j < frames.size(); ++j) {
            ASSERT_EQ(static_cast<int64_t>(frames[j].size()), pixels);
            raw.CopyBlocks(frames[j].data(), frames[j].size() * sizeof(T), static_cast<int>(j));
        }
    }
    // The samples of stored frame n (from 1); empty when it has no block.
    static std::vector<int16_t> Stored(const DcmData& d, int frameNumber) {
        const BYTE* frame = PixelsOf(d).StoredFrames().GetFrame(frameNumber);
        if (!frame)
            return {};
        std::vector<int16_t> samples(d.m_rows * std::size_t{d.m_columns});
        std::memcpy(samples.data(), frame, samples.size() * sizeof(int16_t));
        return samples;
    }
    static void PutRegistry(const std::string& subKey, const char* name, const char* text) {
        CMyRegKey key;
        ASSERT_EQ(key.SetStringValue(HKEY_LOCAL_MACHINE, subKey.c_str(), name, text), 1);
    }

    // An element as the reader leaves it: header, then the value read from `bytes` in the given byte order.
    static IOD* Read(WORD group, WORD element, int32_t vr, const std::string& bytes, BYTE order = 1) {
        IOD* e = new IOD;
        e->m_group = group;
        e->m_element = element;
        e->m_vr = vr;
        e->m_length = e->m_lengthAsRead = static_cast<DWORD>(bytes.size());
        e->m_nominalMax = VRNominalMaxLength(vr);
        MemorySource source(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        EXPECT_TRUE(e->ReadAndFitData(order, source, source.End(), false));
        return e;
    }
    // 16-bit values as bytes in the given byte order (1 little, 2 big endian).
    static std::string Words(const std::vector<int>& values, BYTE order = 1) {
        std::string bytes;
        for (int v : values) {
            const auto w = static_cast<uint16_t>(v);
            const char lo = static_cast<char>(w & 0xFF), hi = static_cast<char>(w >> 8);
            bytes += order == 2 ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    }
    // A Modality LUT Sequence of one item holding the given elements (chained through m_next).
    static void ModalityLutSequence(DcmData& d, std::vector<IOD*> elements) {
        IOD* sequence = d.CreateElt(0x0028, 0x3000);
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->m_vr, VR_SQ);
        IOD* item = new IOD;
        item->m_group = 0xFFFE;
        item->m_element = 0xE000;
        item->m_vr = VR_ITEM;
        item->m_length = item->m_lengthAsRead = IOD::kUndefinedLength;
        for (std::size_t i = 0; i + 1 < elements.size(); ++i)
            elements[i]->m_next = elements[i + 1];
        item->m_children = elements.empty() ? nullptr : elements[0];
        sequence->m_children = item;
    }

    TempDir dir;
    LogCapture log;

private:
    static constexpr const char* kEntries[] = {
        "(0008,0008)\tCS\tImageType",
        "(0008,0016)\tUI\tSOPClassUID",
        "(0008,0060)\tCS\tModality",
        "(0008,0070)\tLO\tManufacturer",
        "(0018,0015)\tCS\tBodyPartExamined",
        "(0028,0004)\tCS\tPhotometricInterpretation",
        "(0028,0010)\tUS\tRows",
        "(0028,0011)\tUS\tColumns",
        "(0028,0100)\tUS\tBitsAllocated",
        "(0028,0103)\tUS\tPixelRepresentation",
        "(0028,1050)\tDS\tWindowCenter",
        "(0028,1051)\tDS\tWindowWidth",
        "(0028,1052)\tDS\tRescaleIntercept",
        "(0028,1053)\tDS\tRescaleSlope",
        "(0028,3000)\tSQ\tModalityLUTSequence",
        "(0028,3002)\txs\tLUTDescriptor",
        "(0028,3006)\tlt\tLUTData",
        "(FFFE,E000)\tna\tItem",
    };
};
