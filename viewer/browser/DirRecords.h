#pragma once
// The records of the disc's directory tree: patients, their studies, their series, their images. Text
// fields hold the values as read (trailing blanks included), cut to the capacity of the field. Links are
// borrowed pointers: cDCMDir owns every record.
#include <cstdint>
#include <string>

struct DirRecordCommon {
    uint32_t nextOffset = 0;
    uint16_t inUse = 0;
    uint32_t lowerOffset = 0;
    std::string recordType;
};

struct DirImageRecord : DirRecordCommon {
    std::string referencedFileId;
    std::string referencedSopClassInFile;
    std::string referencedSopInstanceInFile;
    std::string referencedTransferSyntaxInFile;
    std::string sopClassUid;
    std::string sopInstanceUid;
    std::string imageType;
    std::string instanceNumber;
    uint16_t rows = 0;
    uint16_t columns = 0;
    std::string restOfPath; // the referenced file ID from its third component on
    std::string fullPath;   // files found beside the images only
    DirImageRecord* next = nullptr;
};

struct DirSeriesRecord : DirRecordCommon {
    std::string modality;
    std::string seriesInstanceUid;
    std::string seriesNumber;
    std::string seriesDate;
    std::string seriesTime;
    std::string performingPhysician;
    std::string protocolName;
    std::string seriesDescription;
    std::string operatorsName;
    std::string bodyPart;
    std::string patientPosition;
    std::string subFolder; // the second component of its images' file IDs
    DirSeriesRecord* next = nullptr;
    DirImageRecord* firstImage = nullptr;
};

struct DirStudyRecord : DirRecordCommon {
    std::string studyDate;
    std::string studyTime;
    std::string studyId;
    std::string studyInstanceUid;
    std::string studyDescription;
    std::string referringPhysician;
    std::string readingPhysician;
    std::string accessionNumber;
    std::string folder; // the first component of its images' file IDs
    DirStudyRecord* next = nullptr;
    DirSeriesRecord* firstSeries = nullptr;
};

struct DirPatientRecord : DirRecordCommon {
    std::string name; // '^' as blank
    std::string birthDate;
    std::string sex;
    std::string patientId;
    DirPatientRecord* next = nullptr;
    DirStudyRecord* firstStudy = nullptr;
};
